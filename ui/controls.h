// The eight control kinds. Each Make* creates the control's window as a child of parent and
// returns nullptr when that failed.
#pragma once

#include <memory>
#include <vector>

#include "ui/control.h"

namespace ui {

// Makes a control of kind T and creates its window; nullptr when that failed.
template <typename T>
std::unique_ptr<Control> MakeControl(Form& form, const ControlSpec& layout, HWND parent)
{
    auto control = std::make_unique<T>(form, layout);
    return control->Create(parent) ? std::move(control) : nullptr;
}

std::unique_ptr<Control> MakeFrameBox(Form& form, const ControlSpec& layout, HWND parent);
std::unique_ptr<Control> MakeImageButton(Form& form, const ControlSpec& layout, HWND parent);
std::unique_ptr<Control> MakeLabel(Form& form, const ControlSpec& layout, HWND parent);
std::unique_ptr<Control> MakePictureBox(Form& form, const ControlSpec& layout, HWND parent);
std::unique_ptr<Control> MakeEditBox(Form& form, const ControlSpec& layout, HWND parent);
std::unique_ptr<Control> MakePageContainer(Form& form, const ControlSpec& layout, HWND parent);
std::unique_ptr<Control> MakeTreeView(Form& form, const ControlSpec& layout, HWND parent);
std::unique_ptr<Control> MakeReportList(Form& form, const ControlSpec& layout, HWND parent);

// A container of numbered pages; each direct child belongs to one page and is shown only while
// that page is current. It paints nothing of its own.
class PageContainer {
public:
    virtual ~PageContainer() = default;
    virtual void AddToPage(HWND child, int page, bool visible) = 0;
    // Makes page current; selecting the current page again changes nothing.
    virtual void SelectPage(int page) = 0;
    virtual int CurrentPage() const = 0;
};

}  // namespace ui
