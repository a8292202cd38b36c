#include <cstdio>

int main() {
    std::puts("zoltrax");
    return 0;
}
