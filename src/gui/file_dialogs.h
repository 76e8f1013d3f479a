// File dialogs go through here, so that tests can answer them instead of a user.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace velmora {

// The standard open-file dialog; an empty text when the user cancels.
QString ask_open_file_name(QWidget* parent, const QString& title, const QString& dir, const QString& filter);

// The standard save-file dialog, proposing `proposed` (folder and name); empty when cancelled.
QString ask_save_file_name(QWidget* parent, const QString& title, const QString& proposed, const QString& filter);

// Tests: every later dialog is answered by the hook (an empty text cancels). An empty hook restores
// the real dialog.
using FileDialogHook = std::function<QString(const QString& title, const QString& dir, const QString& filter)>;
void set_open_file_hook(FileDialogHook hook);
// The same for save dialogs; the hook gets the proposed path in place of the folder.
void set_save_file_hook(FileDialogHook hook);

}  // namespace velmora
