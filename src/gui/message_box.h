// Modal message boxes go through here, so that tests can answer them instead of a user.
#pragma once

#include <functional>

class QAbstractButton;
class QMessageBox;

namespace velmora {

// Shows the box modally and returns the button that closed it (or null).
QAbstractButton* exec_message_box(QMessageBox& box);

// Tests: every later box is handed to the hook instead of being shown; the hook returns the button
// to treat as clicked. An empty hook restores normal showing.
using MessageBoxHook = std::function<QAbstractButton*(QMessageBox&)>;
void set_message_box_hook(MessageBoxHook hook);

}  // namespace velmora
