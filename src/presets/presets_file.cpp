#include "presets/presets_file.h"

#include "common/input_file.h"
#include "common/product.h"
#include "common/safe_save.h"
#include "common/texts.h"
#include "presets/builtin_presets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <new>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cstdio>
#endif

namespace velmora {

QString presets_file_path()
{
    return QDir(user_data_dir()).filePath(QStringLiteral("presets.json"));
}

namespace {
Outcome<LoadedPresets> read_user_presets(const QString& path);
}

Outcome<LoadedPresets> load_user_presets(const QString& path)
{
    try {
        return read_user_presets(path);
    } catch (const std::bad_alloc&) {
        return Failure{T("za mało pamięci, by wczytać presety")};
    }
}

namespace {
Outcome<LoadedPresets> read_user_presets(const QString& path)
{
    LoadedPresets out;
    // Checked before opening: open() of a FIFO waits for a writer, and a device never ends.
    if (const Outcome<void> regular = check_regular_input(path); !regular) {
        out.ignored = regular.error();
        return out;
    }
    QFile f(path);
    if (!f.exists()) return out;
    const auto fail = [](const QString& why) { return Failure{why}; };
    if (!f.open(QIODevice::ReadOnly)) return fail(f.errorString());
    // Read to one byte past the cap: the file may have grown since its size was asked.
    const QByteArray bytes = f.read(PRESETS_FILE_MAX_BYTES + 1);
    if (bytes.size() > PRESETS_FILE_MAX_BYTES || f.size() > PRESETS_FILE_MAX_BYTES)
        return fail(T("plik ma {size} MB; presety czyta się z pliku do {max} MB",
                      {{"size", (std::max<qint64>(f.size(), bytes.size()) + (1 << 20) - 1) >> 20}, {"max", PRESETS_FILE_MAX_BYTES >> 20}}));
    QJsonParseError parse_error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse_error);
    if (parse_error.error != QJsonParseError::NoError) return fail(parse_error.errorString());
    if (!doc.isObject()) return fail(QStringLiteral("the document is not a JSON object"));
    const QJsonValue list = doc.object().value(QLatin1String("presets"));
    // Anything but a list fails unless it holds nothing to go through: {} and "" are no presets.
    if (!list.isUndefined() && !list.isArray()) {
        const bool empty = (list.isObject() && list.toObject().isEmpty()) || (list.isString() && list.toString().isEmpty());
        if (!empty) return fail(QStringLiteral("\"presets\" is not a list"));
    }

    // Names taken, in lower case: a set, as a list made 100 000 presets take 17 s.
    QSet<QString> taken;
    for (const QJsonValue& entry : list.toArray()) {
        if (!entry.isObject()) return fail(QStringLiteral("a preset is not a JSON object"));
        const QJsonObject o = entry.toObject();
        const QString name = first_characters(o.value(QLatin1String("name")).toString().trimmed(), PRESET_NAME_MAX);
        if (name.isEmpty() || builtin_preset_params(name)) continue;
        if (const QString lower = name.toLower(); !taken.contains(lower)) taken.insert(lower);
        else continue;
        if (out.presets.size() == static_cast<std::size_t>(PRESETS_MAX)) {
            ++out.beyond_cap;  // still looked at: a damaged entry further on fails the file as before
            continue;
        }
        UserPreset p{name, normalize_params(o.value(QLatin1String("params")).toObject())};
        for (const ClampedSetting& c : clamp_to_ranges(p.params)) out.repaired.push_back({name, c});
        out.presets.push_back(std::move(p));
    }
    return out;
}
}  // namespace

QStringList presets_log_lines(const LoadedPresets& loaded)
{
    QStringList lines;
    if (loaded.ignored) lines << QStringLiteral("presets.json: nie jest zwykłym plikiem, pominięto: ") + *loaded.ignored;
    // The first few repairs, then their number: the window reads the file at every start, and
    // 1 000 damaged presets gave 3 000 lines each time.
    const std::size_t shown = std::min<std::size_t>(loaded.repaired.size(), PRESET_REPAIRS_LOGGED);
    for (std::size_t k = 0; k < shown; ++k)
        lines << QStringLiteral("presets.json: preset „%1”: ").arg(loaded.repaired[k].name) + clamped_log_text(loaded.repaired[k].setting);
    if (loaded.repaired.size() > shown)
        lines << QStringLiteral("presets.json: … i jeszcze %1 wartości poza zakresem").arg(loaded.repaired.size() - shown);
    if (loaded.beyond_cap > 0)
        lines << QStringLiteral("presets.json: więcej niż %1 presetów, pominięto ostatnie %2").arg(PRESETS_MAX).arg(loaded.beyond_cap);
    return lines;
}

QByteArray presets_document(const std::vector<UserPreset>& presets)
{
    // nlohmann's ordered form keeps the members in the order written, and its dump gives the
    // layout the file has always had (2 spaces, ": ", UTF-8 as it is); Qt's writer indents by 4.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const UserPreset& p : presets) {
        nlohmann::ordered_json params = nlohmann::ordered_json::object();
        const QJsonObject stored = params_json(p.params);
        for (const char* key : PARAM_KEYS) {
            const QJsonValue v = stored.value(QLatin1String(key));
            if (v.isBool()) params[key] = v.toBool();
            else if (v.isString()) params[key] = v.toString().toStdString();
            else params[key] = v.toInteger();
        }
        nlohmann::ordered_json entry = nlohmann::ordered_json::object();
        entry["name"] = p.name.toStdString();
        entry["params"] = std::move(params);
        list.push_back(std::move(entry));
    }
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    doc["app"] = config::PRODUCT_TAG;
    doc["version"] = 1;
    doc["presets"] = std::move(list);
    return QByteArray::fromStdString(doc.dump(2));
}

Outcome<void> save_user_presets(const std::vector<UserPreset>& presets, const QString& path)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return Failure{QStringLiteral("cannot create the folder ") + QFileInfo(path).absolutePath()};
    return save_file_atomically(path, presets_document(presets));
}

Outcome<void> set_aside_damaged_presets(const QString& path)
{
    // Removing the older copy first, then renaming, lost it whenever the rename failed.
    const QString aside = path + QStringLiteral(".uszkodzony");
#ifdef Q_OS_WIN
    const bool moved = MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
                                   reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(aside).utf16()), MOVEFILE_REPLACE_EXISTING);
#else
    const bool moved = ::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0;
#endif
    if (!moved) return Failure{qt_error_string()};
    return {};
}

QString first_characters(const QString& text, int n)
{
    qsizetype units = 0;
    for (int count = 0; count < n && units < text.size(); ++count)
        units += (text.at(units).isHighSurrogate() && units + 1 < text.size()) ? 2 : 1;
    return text.left(units);
}

QString normalise_preset_name(const QString& typed)
{
    return first_characters(typed.simplified(), PRESET_NAME_MAX);
}

bool is_reserved_preset_name(const QString& name)
{
    if (builtin_preset_params(name)) return true;
    const QString lower = name.toLower();
    for (const BuiltinPreset& p : builtin_presets()) {
        const QString pl = QString::fromUtf8(p.name);
        if (lower == pl.toLower() || lower == EN_TEXTS.value(pl).toLower()) return true;
    }
    return false;
}

}  // namespace velmora
