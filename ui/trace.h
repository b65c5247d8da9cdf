// Start-up trace points: the toolkit and the program mark their steps here, and a timing
// harness that installs a sink learns where start-up spends its time. With no sink installed
// (the program itself never installs one) a mark costs one test.
#pragma once

namespace ui {

// step: what has just finished (a literal); detail: a control's form name or nullptr.
using TraceSink = void (*)(const char* step, const char* detail);
extern TraceSink traceSink;

inline void Trace(const char* step, const char* detail = nullptr)
{
    if (traceSink)
        traceSink(step, detail);
}

}  // namespace ui
