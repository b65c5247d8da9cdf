// A program whose imports do not resolve, for the import check: an ordinary import of a function
// user32 does not export, another by an ordinal it does not have, and user32's TrackMouseEvent
// bound to a comctl32 delay import, as a delay-import library that holds every name of comctl32's
// import library once did on i686.
#include <windows.h>

extern "C" __declspec(dllimport) int WINAPI JvNoSuchFunction();
extern "C" __declspec(dllimport) int WINAPI JvNoSuchOrdinal();

int main()
{
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, nullptr, 0};
    return JvNoSuchFunction() + JvNoSuchOrdinal() + TrackMouseEvent(&track);
}
