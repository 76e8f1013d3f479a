// The spline converter of the Output tab: any DXF file, independent of the loaded picture, gets
// its model-space splines replaced by polylines and is saved as a new file.
#include "common/settings_keys.h"
#include "common/texts.h"
#include "diagnostics/breadcrumbs.h"
#include "diagnostics/error_report.h"
#include "dxf/spline_converter.h"
#include "export/export_job.h"
#include "gui/file_dialogs.h"
#include "gui/velmora.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStatusBar>

#include <exception>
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
    const auto failed = [this](const QString& why, std::exception_ptr failure) {
        log_exception(QStringLiteral("Konwersja DXF spline→polilinia"), failure);
        statusBar()->showMessage(T("Błąd konwersji DXF: {e}", {{"e", why}}), 8000);
    };
    try {
        const SplineFileOutcome done = convert_spline_file_to(in, out);
        if (!done.converted) {
            // The error log keeps an expected failure as it keeps an unexpected one.
            failed(done.converted.error(), std::make_exception_ptr(std::runtime_error(done.converted.error().toStdString())));
            return;
        }
        statusBar()->showMessage(dxf::conversion_message(QFileInfo(out).fileName(), *done.converted), 8000);
        write_setting(*settings, SettingKey::LastImportDir, QFileInfo(out).absolutePath());
    } catch (const std::exception& e) {
        failed(QString::fromUtf8(e.what()), std::current_exception());
    }
}

}  // namespace velmora
