/*
 * Routes modal message boxes and one-line text questions to a hook set through the setters, or to
 * the real Qt dialog when none is set. Each hook lives in a function-local static.
 */
#include "gui/message_box.h"

#include <QInputDialog>
#include <QLineEdit>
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

namespace {
TextInputHook& text_hook()
{
    static TextInputHook h;
    return h;
}
}  // namespace

std::optional<QString> ask_text(QWidget* parent, const QString& title, const QString& label, const QString& text)
{
    if (text_hook()) return text_hook()(title, label, text);
    bool ok = false;
    const QString answer = QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, &ok);
    // Cancelling gives nullopt, so an accepted empty answer still returns an empty string.
    if (!ok) return std::nullopt;
    return answer;
}

void set_text_input_hook(TextInputHook h)
{
    text_hook() = std::move(h);
}

}  // namespace velmora
