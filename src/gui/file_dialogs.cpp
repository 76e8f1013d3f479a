/*
 * Routes every open and save dialog through a hook kept in a process-wide static. A set hook
 * answers in place of the user; an empty one falls back to Qt's standard dialog.
 */
#include "gui/file_dialogs.h"

#include <QFileDialog>

namespace velmora {

namespace {
// Function-local statics, built on first use and empty until a hook is set.
FileDialogHook& open_hook()
{
    static FileDialogHook h;
    return h;
}
FileDialogHook& save_hook()
{
    static FileDialogHook h;
    return h;
}
}  // namespace

QString ask_open_file_name(QWidget* parent, const QString& title, const QString& dir, const QString& filter)
{
    if (open_hook()) return open_hook()(title, dir, filter);
    return QFileDialog::getOpenFileName(parent, title, dir, filter);
}

QString ask_save_file_name(QWidget* parent, const QString& title, const QString& proposed, const QString& filter)
{
    if (save_hook()) return save_hook()(title, proposed, filter);
    return QFileDialog::getSaveFileName(parent, title, proposed, filter);
}

void set_open_file_hook(FileDialogHook h)
{
    open_hook() = std::move(h);
}

void set_save_file_hook(FileDialogHook h)
{
    save_hook() = std::move(h);
}

}  // namespace velmora
