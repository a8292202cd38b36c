#pragma once
// The record book and the replays live in the browser's IndexedDB. After
// every DOS call that changed a file, the folder is stored there before the
// program goes on, so the browser always keeps the folder as it stood
// between two file operations: closing the page at any moment of a save
// leaves the old book or the new one, and the next start finishes the save
// as the game does after any interrupted one.
#include "dos/dos_machine.h"

// Stores the records folder in IndexedDB; the caller sleeps until it is done.
extern "C" void page_store_records();

class PageRecords {
public:
    // Puts the store behind the machine's DOS (INT 21h); the machine must
    // outlive this object.
    explicit PageRecords(pc98::DosMachine& machine);

private:
    bool changed_ = false;
};
