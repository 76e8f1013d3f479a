// The vendor's web-site link at the right end of the status bar.
#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace velmora {

QLabel* make_site_link_label(QWidget* parent);
// Opens the vendor's site in the default browser: the URL protocol handler on Windows,
// the desktop's URL handler elsewhere.
void open_site_url();

}  // namespace velmora
