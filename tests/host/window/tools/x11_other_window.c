/* Another program's window beside the game's. Prints the window's id once it
   is mapped, then stays until it is killed.
     x11_other_window                a small window the window manager
                                     places; a test activates it as a click
                                     would, taking the focus from the game
     x11_other_window --hidden       a 1 x 1 window off the screen that the
                                     window manager leaves alone; it takes
                                     the focus itself, and a picture of the
                                     screen does not show it
     x11_other_window --panel=HEIGHT a panel along the screen's bottom edge
                                     that keeps HEIGHT rows from other
                                     windows (the window manager's work
                                     area shrinks by that much)
   A window manager gives the focus back to the game when it goes to no
   window at all: under one, the focus has to go to another window. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum Kind { SMALL, HIDDEN, PANEL };

static void set_atom_property(Display* display, Window window, const char* name, const char* value) {
    Atom atom = XInternAtom(display, value, False);
    XChangeProperty(display, window, XInternAtom(display, name, False), XA_ATOM, 32, PropModeReplace,
                    (unsigned char*)&atom, 1);
}

int main(int argc, char** argv) {
    enum Kind kind = SMALL;
    int panel = 0;
    if (argc == 2 && strcmp(argv[1], "--hidden") == 0)
        kind = HIDDEN;
    else if (argc == 2 && strncmp(argv[1], "--panel=", 8) == 0 && (panel = atoi(argv[1] + 8)) > 0)
        kind = PANEL;
    else if (argc != 1) {
        fprintf(stderr, "usage: %s [--hidden | --panel=HEIGHT]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    const int screen_width = DisplayWidth(display, DefaultScreen(display));
    const int screen_height = DisplayHeight(display, DefaultScreen(display));
    int x = 0, y = 0;
    unsigned width = 160, height = 120;
    if (kind == HIDDEN) x = y = -10, width = height = 1;
    if (kind == PANEL) y = screen_height - panel, width = (unsigned)screen_width, height = (unsigned)panel;
    XSetWindowAttributes attributes = {0};
    attributes.override_redirect = kind == HIDDEN ? True : False;
    attributes.event_mask = StructureNotifyMask;
    Window window = XCreateWindow(display, DefaultRootWindow(display), x, y, width, height, 0, CopyFromParent,
                                  InputOutput, CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
    XStoreName(display, window, "other window");
    if (kind == PANEL) {
        /* left, right, top, bottom, then the start and end of each edge's
           strip: the whole bottom edge */
        long strut[12] = {0, 0, 0, panel, 0, 0, 0, 0, 0, 0, 0, screen_width - 1};
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                        PropModeReplace, (unsigned char*)strut, 12);
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                        (unsigned char*)strut, 4);
        set_atom_property(display, window, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DOCK");
    }
    XMapWindow(display, window);
    XEvent event;
    do XNextEvent(display, &event);
    while (event.type != MapNotify);
    if (kind == HIDDEN) XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    printf("0x%lx\n", (unsigned long)window);
    fflush(stdout);
    for (;;) XNextEvent(display, &event);
}
