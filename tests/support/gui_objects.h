// The process's GDI and USER objects, for tests and harnesses that check nothing piles up.
#pragma once

namespace testsupport {

struct GuiObjects {
    long long gdi = 0;
    long long user = 0;
    // True when the system counted them (GetGuiResources). Wine does not: there the GDI objects
    // are found by handle index (Wine accepts a handle without its generation; an icon's bitmaps
    // are among them) and the USER figure is the process's windows.
    bool fromSystem = true;
};

GuiObjects CountGuiObjects();

}  // namespace testsupport
