/*
 * Owns the program's open forms in one function-local vector: AdoptForm appends, DiscardForm and
 * FormDestroyed erase by pointer, which destroys the form. The pointers that OpenForms returns
 * stay valid only until their form is removed.
 */
#include "ui/open_forms.h"

#include <algorithm>
#include <vector>

namespace ui {

namespace {

std::vector<std::unique_ptr<Form>>& Forms()
{
    static std::vector<std::unique_ptr<Form>> forms;
    return forms;
}

bool quitWhenLastFormCloses = false;

}  // namespace

void QuitWhenLastFormCloses(bool on)
{
    quitWhenLastFormCloses = on;
}

Form* AdoptForm(std::unique_ptr<Form> form)
{
    Forms().push_back(std::move(form));
    return Forms().back().get();
}

void DiscardForm(Form* form)
{
    auto& forms = Forms();
    forms.erase(std::remove_if(forms.begin(), forms.end(), [form](const auto& f) { return f.get() == form; }),
                forms.end());
}

void FormDestroyed(Form* form)
{
    DiscardForm(form);
    // The check follows the removal, so the form being destroyed no longer counts as open.
    if (quitWhenLastFormCloses && Forms().empty())
        PostQuitMessage(0);
}

std::vector<Form*> OpenForms()
{
    std::vector<Form*> result;
    for (const auto& form : Forms())
        result.push_back(form.get());
    return result;
}

}  // namespace ui
