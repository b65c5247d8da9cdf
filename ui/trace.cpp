#include "ui/trace.h"

namespace ui {

TraceSink traceSink = nullptr;

}  // namespace ui
