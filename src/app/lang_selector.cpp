// The language section of the Output tab: a selector whose choice takes effect at the next start.
#include "app/language.h"
#include "app/message_box.h"
#include "app/no_wheel_widgets.h"
#include "app/styles.h"
#include "app/settings_store.h"
#include "app/texts.h"
#include "app/velmora.h"
#include "diagnostics/log.h"

#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>
#include <QVBoxLayout>

namespace velmora {

// Each item carries its language code as data, which _on_lang_changed reads back.
void Velmora::_build_lang_section(QVBoxLayout* layout)
{
    layout->addWidget(create_side_label(T("JĘZYK / LANGUAGE")));
    combo_lang = new NoWheelComboBox(this);
    combo_lang->setFixedHeight(30);
    combo_lang->setStyleSheet(combo_qss());
    combo_lang->addItem(QStringLiteral("Polski"), QStringLiteral("pl"));
    combo_lang->addItem(QStringLiteral("English"), QStringLiteral("en"));
    combo_lang->setToolTip(QStringLiteral(
        "Zmiana po ponownym uruchomieniu programu.\nTakes effect after restarting the program."));
    // Index first, signal second: building the selector shows no message.
    combo_lang->setCurrentIndex(ui_lang() == QLatin1String("en") ? 1 : 0);
    connect(combo_lang, &QComboBox::currentIndexChanged, this, &Velmora::_on_lang_changed);
    layout->addWidget(combo_lang);
}

// Stores the chosen code, syncs it to disk at once, logs it and tells the user in both languages
// that it applies after a restart. The running interface is not changed.
void Velmora::_on_lang_changed(int index)
{
    QString lang = combo_lang ? combo_lang->itemData(index).toString() : QString();
    // With no selector, or an item without data, the stored code falls back to pl.
    if (lang.isEmpty()) lang = QStringLiteral("pl");
    settings->setValue(QStringLiteral("ui/lang"), lang);
    settings->sync();
    log_line(QStringLiteral("Język interfejsu: ") + lang + QStringLiteral(" (od następnego uruchomienia)"));

    QMessageBox box(QMessageBox::Information, QStringLiteral("ZEVO"),
                    QStringLiteral("Język zostanie zmieniony po ponownym uruchomieniu programu.\n\n"
                                   "The language will change after you restart the program."),
                    QMessageBox::Ok, this);
    exec_message_box(box);
}

}  // namespace velmora
