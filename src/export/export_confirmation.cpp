#include "export/export_confirmation.h"

#include "common/texts.h"

namespace velmora {

long long count_arcs(const std::vector<BulgePolyline>& polylines)
{
    long long arcs = 0;
    for (const BulgePolyline& p : polylines)
        for (const BulgeVertex& v : p) arcs += v.bulge != 0;
    return arcs;
}

QString export_confirmation(const QString& tag, const QString& saved_word, const QString& path, const QString& mode,
                            const std::vector<BulgePolyline>& polylines)
{
    const QString mode_text =
        mode == QLatin1String("arcs") ? T("łuki: {n}", {{"n", count_arcs(polylines)}}) : T("odcinki");
    return QStringLiteral("✔  ") + tag + u' ' + saved_word.toLower() + QStringLiteral(": ") + path + QStringLiteral("   (") +
           T("{n} konturów", {{"n", static_cast<long long>(polylines.size())}}) + QStringLiteral(", ") + mode_text + u')';
}

}  // namespace velmora
