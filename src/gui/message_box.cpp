#include "gui/message_box.h"

#include <QMessageBox>

namespace velmora {

namespace {
MessageBoxHook& hook()
{
    static MessageBoxHook h;
    return h;
}
}  // namespace

QAbstractButton* exec_message_box(QMessageBox& box)
{
    if (hook()) return hook()(box);
    box.exec();
    return box.clickedButton();
}

void set_message_box_hook(MessageBoxHook h)
{
    hook() = std::move(h);
}

}  // namespace velmora
