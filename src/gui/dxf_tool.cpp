// The spline converter of the Output tab: any DXF file, independent of the loaded picture, gets
// its model-space splines replaced by polylines and is saved as a new file.
#include "common/safe_save.h"
#include "common/settings_keys.h"
#include "common/texts.h"
#include "diagnostics/breadcrumbs.h"
#include "diagnostics/error_report.h"
#include "dxf/spline_converter.h"
#include "gui/file_dialogs.h"
#include "gui/velmora.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStatusBar>

#include <stdexcept>

namespace velmora {

namespace {
// C:/cut/part.dxf → C:/cut/part_converted.dxf
QString converted_name(const QString& path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    const QString stem = suffix.isEmpty() ? info.fileName() : info.fileName().chopped(suffix.size() + 1);
    return info.dir().filePath(stem + QStringLiteral("_converted") + (suffix.isEmpty() ? QString() : u'.' + suffix));
}
}  // namespace

void Velmora::_convert_dxf_splines()
{
    crumb(QStringLiteral("Konwersja spline→polilinia"));
    const QString filter = QStringLiteral("DXF (*.dxf);;") + T("Wszystkie pliki") + QStringLiteral(" (*.*)");
    const QString in = ask_open_file_name(this, T("Wybierz plik DXF do konwersji"),
                                          read_setting(*settings, SettingKey::LastImportDir).toString(), filter);
    if (in.isEmpty()) return;
    const QString out = ask_save_file_name(this, T("Zapisz skonwertowany DXF"), converted_name(in), filter);
    if (out.isEmpty()) return;
    try {
        const dxf::Conversion c = dxf::convert_spline_file(in);
        if (!c.error.isEmpty()) throw std::runtime_error(c.error.toStdString());
        if (const QString why = save_file_atomically(out, c.text); !why.isEmpty()) throw std::runtime_error(why.toStdString());
        statusBar()->showMessage(dxf::conversion_message(QFileInfo(out).fileName(), c.converted), 8000);
        write_setting(*settings, SettingKey::LastImportDir, QFileInfo(out).absolutePath());
    } catch (const std::exception& e) {
        log_exception(QStringLiteral("Konwersja DXF spline→polilinia"));
        statusBar()->showMessage(T("Błąd konwersji DXF: {e}", {{"e", QString::fromUtf8(e.what())}}), 8000);
    }
}

}  // namespace velmora
