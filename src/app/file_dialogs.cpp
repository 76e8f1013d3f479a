/*
 * Asks the user for a file to open or save through Qt's standard dialogs, unless a hook is set for
 * that direction; then the hook answers instead, given the title, the folder or proposed name, and
 * the filter. Each hook lives in its own function-local static and is replaced or cleared by its
 * setter.
 */
#include "app/file_dialogs.h"

#include <QFileDialog>

namespace velmora {

namespace {
OpenFileHook& hook()
{
    static OpenFileHook h;
    return h;
}
OpenFileHook& save_hook()
{
    static OpenFileHook h;
    return h;
}
}  // namespace

QString ask_open_file_name(QWidget* parent, const QString& title, const QString& dir, const QString& filter)
{
    if (hook()) return hook()(title, dir, filter);
    return QFileDialog::getOpenFileName(parent, title, dir, filter);
}

void set_open_file_hook(OpenFileHook h)
{
    hook() = std::move(h);
}

}  // namespace velmora

namespace velmora {

QString ask_save_file_name(QWidget* parent, const QString& title, const QString& proposed, const QString& filter)
{
    if (save_hook()) return save_hook()(title, proposed, filter);
    return QFileDialog::getSaveFileName(parent, title, proposed, filter);
}

void set_save_file_hook(OpenFileHook h)
{
    save_hook() = std::move(h);
}

}  // namespace velmora
