/*
 * Builds the window's top bar as one row of controls and relays their use as the bar's own
 * signals. From left to right, the constructor lays out a two-line word mark with a version badge,
 * then the import, background and bridge buttons. Next comes a preset block whose caption sits
 * over a small job-menu button, followed by the preset choice with save and delete. Then the width
 * caption sits over a 1:1 toggle beside the width box, and the three export buttons come last. The
 * width box and the toggle share state: _real_width holds the width the file states, and
 * _following marks changes the toggle makes itself, so any other change of the box unchecks 1:1.
 */
#include "gui/top_bar.h"

#include "common/product.h"
#include "common/number_text.h"
#include "common/texts.h"
#include "export/export_formats.h"
#include "gui/controls.h"
#include "gui/decimal_spin_box.h"
#include "gui/no_wheel_widgets.h"
#include "gui/palette.h"
#include "gui/shrinking_combo_box.h"
#include "gui/styles.h"
#include "vectorize/vector_params.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <tuple>

namespace velmora {

namespace {
// Each part of the word mark is its own label so that the parts can take different palette
// colours.
QLabel* word_part(QWidget* parent, const QString& text, const char* color)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(style::word_mark(color));
    return l;
}
}  // namespace

TopBar::TopBar(QWidget* parent) : QFrame(parent)
{
    QFrame* bar = this;
    setObjectName(QStringLiteral("topbar"));
    setFixedHeight(60);
    setStyleSheet(style::top_bar());
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(8);

    // Word mark in two rows, the version badge after the second.
    auto* mark = new QWidget(bar);
    auto* rows = new QVBoxLayout(mark);
    rows->setContentsMargins(0, 0, 4, 0);
    rows->setSpacing(0);
    auto* first = new QHBoxLayout();
    first->setSpacing(5);
    first->addWidget(word_part(mark, QStringLiteral("VEL"), PAL_INK));
    first->addWidget(word_part(mark, QStringLiteral("MORA"), PAL_ACCENT_BRIGHT));
    first->addStretch(1);
    auto* second = new QHBoxLayout();
    second->setSpacing(5);
    second->addWidget(word_part(mark, QStringLiteral("VEC"), PAL_INK));
    second->addWidget(word_part(mark, QStringLiteral("TOR"), PAL_STONE));
    // The badge reads V followed by the build's version string, and its tooltip repeats the
    // version in a sentence.
    lbl_version = new QLabel(QStringLiteral("V") + QString::fromUtf8(APP_VERSION), mark);
    lbl_version->setToolTip(T("Velmora — wersja {v}", {{"v", APP_VERSION}}));
    lbl_version->setStyleSheet(style::version_badge());
    second->addWidget(lbl_version, 0, Qt::AlignVCenter);
    second->addStretch(1);
    rows->addLayout(first);
    rows->addLayout(second);
    // The mark is fixed horizontally so that it keeps its width and the row's spare room goes
    // elsewhere.
    mark->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(mark);
    row->addWidget(_vsep(bar));

    btn_load = _top_btn(T("📂  Importuj"), bar);
    btn_load->setToolTip(T("Otwórz plik: PDF, DXF, JPG, PNG, BMP, TIFF, WebP, AVIF"));
    connect(btn_load, &QPushButton::clicked, this, &TopBar::import_clicked);
    // Jobs and corrections behind one small button under the PRESET caption, beside the other
    // saved things, where it costs the bar no width (the bar must fit 1280 px; a button of its own
    // in the row took 52 px).
    btn_job = _top_btn(QStringLiteral("📁 ▾"), bar);
    btn_job->setFixedSize(44, 20);
    // These rules come after the button's own sheet, so for the same selector they override its
    // height and hide the menu arrow that setMenu would add.
    btn_job->setStyleSheet(btn_job->styleSheet() + style::unpadded_button() +
                           QStringLiteral("QPushButton { height: 20px; min-height: 20px; max-height: 20px; }"
                                          "QPushButton::menu-indicator { image: none; width: 0px; }"));
    btn_job->setToolTip(T("Zadanie: otwórz lub zapisz zadanie (obraz, kadr, poprawki i ustawienia),\n"
                          "wczytaj lub zapisz same poprawki."));
    auto* job_menu = new QMenu(btn_job);
    // Each entry gives the action's text, its object name and the bar's signal it triggers; an
    // entry with a null name stands for a separator.
    for (auto [text, name, signal] : std::initializer_list<std::tuple<QString, const char*, void (TopBar::*)()>>{
             {T("Otwórz zadanie…"), "act_job_open", &TopBar::job_open_clicked},
             {T("Zapisz zadanie…"), "act_job_save", &TopBar::job_save_clicked},
             {QString(), nullptr, nullptr},
             {T("Wczytaj poprawki…"), "act_corrections_load", &TopBar::corrections_load_clicked},
             {T("Zapisz poprawki…"), "act_corrections_save", &TopBar::corrections_save_clicked}}) {
        if (!name) {
            job_menu->addSeparator();
            continue;
        }
        QAction* action = job_menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        // A triggered action emits the matching parameterless signal of the bar, and the action's
        // checked argument is dropped.
        connect(action, &QAction::triggered, this, signal);
    }
    btn_job->setMenu(job_menu);
    btn_clear = _top_btn(T("🗑  Ukryj tło"), bar);
    btn_clear->setToolTip(T("Ukryj/pokaż grafikę pod konturami"));
    btn_clear->setFixedWidth(112);
    connect(btn_clear, &QPushButton::clicked, this, &TopBar::hide_clicked);
    btn_bridge = _top_btn(T("✏  Mostki"), bar);
    btn_bridge->setCheckable(true);
    btn_bridge->setToolTip(T("Tryb rysowania: mostek, wycięcie i gumka (wł./wył., Esc wyłącza).\nMostek łączy wyspę z resztą "
                             "materiału — rysujesz go na podglądzie,\nszerokość podajesz w mm. Suwaki nadal działają, "
                             "mostki zostają na miejscu."));
    connect(btn_bridge, &QPushButton::toggled, this, &TopBar::bridge_toggled);
    row->addWidget(btn_load);
    row->addWidget(btn_clear);
    row->addWidget(btn_bridge);
    row->addWidget(_vsep(bar));

    auto* preset_caption = new QLabel(QStringLiteral("PRESET"), bar);
    preset_caption->setStyleSheet(style::top_caption());
    // 210 px wide, down to 100 px when the window is narrow: the bar needed 1368 px otherwise,
    // 1258 px so.
    combo_preset = new ShrinkingComboBox(100, 210, Qt::ElideRight, bar);
    combo_preset->setFixedHeight(32);
    combo_preset->setStyleSheet(combo_qss());
    // activated fires only when the user picks an entry, not when the list or index is changed
    // from code, so refilling the presets emits nothing.
    connect(combo_preset, &QComboBox::activated, this, &TopBar::preset_activated);
    btn_preset_save = _top_btn(QStringLiteral("💾"), bar);
    btn_preset_save->setFixedWidth(36);
    // Appending the unpadded rule leaves room for the icon within 36 px.
    btn_preset_save->setStyleSheet(btn_preset_save->styleSheet() + style::unpadded_button());
    btn_preset_save->setToolTip(T("Zapisz bieżące ustawienia jako preset…"));
    connect(btn_preset_save, &QPushButton::clicked, this, &TopBar::preset_save_clicked);
    btn_preset_del = _top_btn(QStringLiteral("✕"), bar);
    btn_preset_del->setFixedWidth(36);
    btn_preset_del->setStyleSheet(btn_preset_del->styleSheet() + style::unpadded_button());
    btn_preset_del->setToolTip(T("Usuń wybrany preset użytkownika"));
    connect(btn_preset_del, &QPushButton::clicked, this, &TopBar::preset_delete_clicked);
    // The caption and the job button stack in one column to the left of the preset choice.
    auto* preset_block = new QWidget(bar);
    auto* preset_rows = new QVBoxLayout(preset_block);
    preset_rows->setContentsMargins(0, 0, 0, 0);
    preset_rows->setSpacing(2);
    preset_rows->addWidget(preset_caption, 0, Qt::AlignLeft);
    preset_rows->addWidget(btn_job, 0, Qt::AlignLeft);
    row->addWidget(preset_block);
    row->addWidget(combo_preset);
    row->addWidget(btn_preset_save);
    row->addWidget(btn_preset_del);
    // The stretch takes the spare width and pushes the width and export groups to the right edge.
    row->addStretch(1);

    auto* width_caption = new QLabel(T("SZEROKOŚĆ"), bar);
    width_caption->setStyleSheet(style::top_caption());
    spin_val = new DecimalSpinBox(bar);  // the wheel changes the width
    // set_real_width checks against this same range before it allows 1:1.
    spin_val->setRange(MIN_MM_WIDTH, MAX_MM_WIDTH);
    spin_val->setDecimals(2);
    spin_val->setValue(DEFAULT_MM_WIDTH);
    spin_val->setSuffix(QStringLiteral(" mm"));
    spin_val->setFixedSize(118, 32);
    spin_val->setToolTip(T("Szerokość całego obrazu (kadru) w eksporcie — razem z białym marginesem.\nAby wymiar dotyczył "
                           "samego motywu, użyj „✂ Przytnij do motywu” (zakładka Obraz) albo wykadruj obraz ciasno\n(PPM na "
                           "podglądzie). 1:1 bierze szerokość z pliku: rozdzielczości obrazu, strony PDF, jednostek DXF."));
    spin_val->setStyleSheet(spin_qss());
    // 1:1 under the width's caption, where it costs the bar no width (the bar must fit 1280 px):
    // the size the file states, which a crop keeps to.
    auto* caption_block = new QWidget(bar);
    auto* caption_rows = new QVBoxLayout(caption_block);
    caption_rows->setContentsMargins(0, 0, 0, 0);
    caption_rows->setSpacing(0);
    // A small toggle in the segment buttons' colours: the top buttons' style asks for 32 px.
    btn_real_size = new QPushButton(QStringLiteral("1:1"), caption_block);
    btn_real_size->setCheckable(true);
    btn_real_size->setCursor(Qt::PointingHandCursor);
    btn_real_size->setStyleSheet(style::segment_button() + style::unpadded_button());
    btn_real_size->setFixedSize(36, 18);
    // Turning 1:1 on copies the file's width into the box; turning it off leaves the box at its
    // last value.
    connect(btn_real_size, &QPushButton::toggled, this, [this](bool on) {
        if (on) _follow_real_width();
    });
    width_caption->setMinimumHeight(18);  // room for the accents above its capitals (Ś, Ć)
    caption_rows->addWidget(width_caption, 0, Qt::AlignRight);
    caption_rows->addWidget(btn_real_size, 0, Qt::AlignRight);
    row->addWidget(caption_block);
    row->addWidget(spin_val);
    // This is called once the toggle exists: with no stated width, the toggle is disabled and
    // unchecked and gets the tooltip that explains why.
    set_real_width(std::nullopt);
    row->addWidget(_vsep(bar));

    // Each button's row of the formats table, found by its extension.
    const ExportFormat* dxf = export_format_for(QStringLiteral("dxf"));
    const ExportFormat* svg = export_format_for(QStringLiteral("svg"));
    const ExportFormat* plt = export_format_for(QStringLiteral("plt"));
    btn_export = _top_btn(QStringLiteral("💾  DXF"), bar, true);
    btn_export->setToolTip(T("Eksportuj jako DXF (laser CO2/fiber, CNC)"));
    connect(btn_export, &QPushButton::clicked, this, [this, dxf] { emit export_clicked(*dxf); });
    btn_export_svg = _top_btn(QStringLiteral("💾  SVG"), bar, true);
    btn_export_svg->setToolTip(T("Eksportuj jako SVG (LightBurn, Inkscape, web)"));
    connect(btn_export_svg, &QPushButton::clicked, this, [this, svg] { emit export_clicked(*svg); });
    btn_export_plt = _top_btn(QStringLiteral("💾  PLT"), bar, true);
    btn_export_plt->setToolTip(T("Eksportuj jako PLT/HPGL (plotery, plazmówki)"));
    connect(btn_export_plt, &QPushButton::clicked, this, [this, plt] { emit export_clicked(*plt); });
    row->addWidget(btn_export);
    row->addWidget(btn_export_svg);
    row->addWidget(btn_export_plt);
    // A width typed or set from outside gives 1:1 up; the one 1:1 sets keeps it.
    connect(spin_val, &QDoubleSpinBox::valueChanged, this, [this] {
        if (_following) return;
        // Blocking the toggle's signals keeps its lambda from running on the way off.
        const QSignalBlocker quiet(btn_real_size);
        btn_real_size->setChecked(false);
    });
    connect(spin_val, &QDoubleSpinBox::valueChanged, this, &TopBar::width_changed);

    // Object names for the window's tests and style.
    for (auto [w, name] : std::initializer_list<std::pair<QWidget*, const char*>>{
             {btn_load, "btn_load"}, {btn_job, "btn_job"}, {btn_clear, "btn_clear"}, {btn_bridge, "btn_bridge"},
             {combo_preset, "combo_preset"}, {btn_preset_save, "btn_preset_save"}, {btn_preset_del, "btn_preset_del"},
             {spin_val, "spin_val"}, {btn_real_size, "btn_real_size"}, {btn_export, "btn_export"}, {btn_export_svg, "btn_export_svg"},
             {btn_export_plt, "btn_export_plt"}, {lbl_version, "lbl_version"}})
        w->setObjectName(QString::fromLatin1(name));
}

// Returns the stated width only when the toggle is checked and a stated width exists; otherwise it
// returns the box's value, rounded to two decimals.
double TopBar::mm_width() const
{
    // At 1:1 the file's width itself: the box shows two decimals (a PDF page of 595 pt is
    // 209.902 mm, shown 209.90).
    return real_size() && _real_width ? *_real_width : spin_val->value();
}

void TopBar::set_mm_width(double mm)
{
    // The value goes through valueChanged like a typed one, so a change also turns 1:1 off.
    spin_val->setValue(mm);
}

void TopBar::set_real_width(std::optional<double> mm, const QString& from, const QString& note)
{
    // A stated width counts only within the width box's range. For example, 209.902 mm from a page
    // enables 1:1, while a stated width outside the range disables it and the tooltip quotes that
    // width.
    const bool usable = mm && *mm >= MIN_MM_WIDTH && *mm <= MAX_MM_WIDTH;
    _real_width = usable ? mm : std::nullopt;
    btn_real_size->setEnabled(usable);
    if (usable) {
        btn_real_size->setToolTip(T("1:1 — szerokość z pliku ({from}): {mm} mm.\nObraz ma wtedy swój prawdziwy rozmiar; "
                                    "po kadrowaniu szerokość idzie za kadrem.",
                                    {{"from", from}, {"mm", fixed_qtext(*mm, 2)}}));
    } else if (mm) {
        btn_real_size->setToolTip(T("1:1 niedostępne: rozmiar z pliku ({mm} mm) jest poza zakresem szerokości.",
                                    {{"mm", fixed_qtext(*mm, 2)}}));
    }
    // The note is added to whichever tooltip was set above, but only when the file stated a width.
    if (mm && !note.isEmpty()) btn_real_size->setToolTip(btn_real_size->toolTip() + u'\n' + note);
    // Without a stated width, the tooltip is replaced by the explanation and no note is shown.
    if (!mm) {
        btn_real_size->setToolTip(T("1:1 niedostępne: plik nie podaje rozmiaru (rozdzielczości obrazu, rozmiaru strony PDF "
                                    "ani jednostek rysunku DXF).\nWpisz szerokość w milimetrach."));
    }
    // An unusable width unchecks the toggle with its signals blocked, so the box keeps its value.
    // A usable width while 1:1 is on is copied into the box at once, so a new stated width, for
    // example after a crop, is followed.
    if (!usable) {
        const QSignalBlocker quiet(btn_real_size);
        btn_real_size->setChecked(false);
    } else if (btn_real_size->isChecked()) {
        _follow_real_width();
    }
}

bool TopBar::real_size() const
{
    return btn_real_size->isChecked();
}

void TopBar::_follow_real_width()
{
    // With no stated width, the request is ignored.
    if (!_real_width) return;
    // The flag spans only the setValue call. valueChanged still reaches width_changed, and a value
    // equal to the box's current one emits nothing.
    _following = true;
    spin_val->setValue(*_real_width);
    _following = false;
}

bool TopBar::bridge_mode() const
{
    return btn_bridge->isChecked();
}

void TopBar::set_bridge_mode(bool on)
{
    // The signals are blocked so that a mode set from outside does not emit bridge_toggled back to
    // its caller.
    const QSignalBlocker quiet(btn_bridge);
    btn_bridge->setChecked(on);
}

void TopBar::show_background_hidden(bool hidden)
{
    // Only the label changes; the button emits hide_clicked either way.
    btn_clear->setText(hidden ? T("🖼  Pokaż tło") : T("🗑  Ukryj tło"));
}

void TopBar::set_preset_delete_enabled(bool enabled)
{
    btn_preset_del->setEnabled(enabled);
}

void TopBar::set_actions_enabled(bool enabled)
{
    // Six buttons are covered; the bridge toggle, the preset controls, the width box and 1:1 keep
    // their state.
    for (QPushButton* b : {btn_load, btn_job, btn_export, btn_export_svg, btn_export_plt, btn_clear}) b->setEnabled(enabled);
}

}  // namespace velmora
