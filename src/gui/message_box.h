// Modal message boxes and text questions go through here, so that tests can answer them instead
// of a user.
#pragma once

#include <QString>

#include <functional>
#include <optional>

class QAbstractButton;
class QMessageBox;
class QWidget;

namespace velmora {

// Shows the box modally and returns the button that closed it (or null).
QAbstractButton* exec_message_box(QMessageBox& box);

// Tests: every later box is handed to the hook instead of being shown; the hook returns the button
// to treat as clicked. An empty hook restores normal showing.
using MessageBoxHook = std::function<QAbstractButton*(QMessageBox&)>;
void set_message_box_hook(MessageBoxHook hook);

// A one-line text question; nothing when cancelled.
std::optional<QString> ask_text(QWidget* parent, const QString& title, const QString& label, const QString& text);
// Tests: later questions are answered by the hook (nothing cancels). An empty hook restores the
// real dialog.
using TextInputHook = std::function<std::optional<QString>(const QString& title, const QString& label, const QString& text)>;
void set_text_input_hook(TextInputHook hook);

}  // namespace velmora
