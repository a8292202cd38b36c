# cmake -DFROM=... -DTO=... -P copy_if_absent.cmake: puts a fresh record book
# in place only where there is none yet.
if(NOT EXISTS "${TO}")
  file(COPY_FILE "${FROM}" "${TO}")
endif()
