// "Details": the sorted items behind one cell of the statistics, with a
// button that copies them to the clipboard.
#pragma once

#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/form.h"

namespace logbook {

class TfrmDetail : public ui::Form {
public:
    explicit TfrmDetail(ui::Application& app);

    ui::ListBox lbDetails{*this, "lbDetails"};
    ui::Button btnCopy{*this, "btnCopy", "Copy"};
    ui::Button btnClose{*this, "btnClose", "Close"};

    // The items, sorted without regard to case.
    void SetDetails(std::vector<std::string> items);
    void btnCopyClick();
};

}  // namespace logbook
