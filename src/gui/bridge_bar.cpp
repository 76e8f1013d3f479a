/*
 * Builds the bridge toolbar. Each control restores its value from the settings store and writes it
 * back when changed. The bar reports only through signals: its owner reads the bar's state through
 * the getters and pushes the pixel text, stroke count and pending flag back through show_state. On
 * resize, fit_rows moves the proposal buttons between the first row and a second one and sets the
 * bar's height to match.
 */
#include "gui/bridge_bar.h"

#include "common/settings_keys.h"
#include "common/texts.h"
#include "corrections/mask_edit.h"
#include "gui/controls.h"
#include "gui/no_wheel_widgets.h"
#include "gui/shrinking_combo_box.h"
#include "gui/styles.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {
constexpr int BAR_ROW_HEIGHT = 44;
}  // namespace

double stored_bridge_width(const QVariant& stored)
{
    bool ok = false;
    const double mm = stored.toDouble(&ok);
    // A missing, non-numeric or infinite value falls back to the default. Any other value is
    // clamped into the spin box's range, so a stored 99 becomes BRIDGE_MAX_MM.
    if (!stored.isValid() || !ok || !std::isfinite(mm)) return BRIDGE_DEFAULT_MM;
    return std::clamp(mm, BRIDGE_MIN_MM, BRIDGE_MAX_MM);
}

QString BridgeBar::px_text(double brush_px, bool have_scale)
{
    // Without a scale the text is empty, so the label shows nothing.
    if (!have_scale) return {};
    // A decimal comma in both languages.
    QString text = QStringLiteral("≈ ") + QString::number(brush_px, 'f', 1) + QStringLiteral(" px");
    // For example, a brush of 3.14 px reads "≈ 3,1 px".
    return text.replace('.', ',');
}

BridgeBar::BridgeBar(QSettings& store, QWidget* parent) : QFrame(parent), settings(store)
{
    setObjectName(QStringLiteral("bridgebar"));
    // One row at first. fit_rows changes the height when the proposal buttons move.
    setFixedHeight(BAR_ROW_HEIGHT);
    setStyleSheet(style::bridge_bar());
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(10, 6, 10, 6);
    rows->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    rows->addLayout(row);
    // Kept so that fit_rows can move the proposal box between this row and second_row.
    main_row = row;
    second_row = new QHBoxLayout;
    second_row->setSpacing(4);
    // The proposal box is inserted in front of this stretch, which keeps it at the left of the
    // second row.
    second_row->addStretch(1);
    rows->addLayout(second_row);

    btn_tool_bridge = _seg_btn(T("➕ Mostek"), T("Mostek — dorysowuje materiał (to, co zostaje po wycięciu).\nŁączy wyspę z resztą blachy."), this);
    btn_tool_cut = _seg_btn(T("✂ Wycięcie"),
                            T("Wycięcie — dorysowuje wycięcie (usuwa materiał):\nrozcina kształty, które się zlały, albo dodaje szczelinę."),
                            this);
    btn_tool_erase = _seg_btn(T("⌫ Gumka"),
                              T("Gumka — usuwa drobiazg spod pędzla, czarny albo biały:\nplamkę, małe wycięcie, wypustkę lub wrąb na krawędzi.\n"
                                "Ślad wypełnia kolorem otoczenia, więc nie zostawia konturu.\nElement musi być przykryty w całości — zwiększ SZER.\n"
                                "albo zamaż go odręcznie (kolejne ruchy gumki się sumują)."),
                              this);
    grp_bridge_tool = new QButtonGroup(this);
    grp_bridge_tool->setExclusive(true);
    // One exclusive group, so only one tool is checked at a time.
    for (QPushButton* b : {btn_tool_bridge, btn_tool_cut, btn_tool_erase}) {
        grp_bridge_tool->addButton(b);
        row->addWidget(b);
    }
    btn_tool_bridge->setChecked(true);  // the tool is not stored: every start begins with bridges
    row->addWidget(_vsep(this));

    btn_draw_line = _seg_btn(T("/ Linia"), T("Linia prosta: klik w punkt początkowy, klik w punkt końcowy."), this);
    btn_draw_free = _seg_btn(T("~ Odręcznie"), T("Rysunek odręczny: przytrzymaj LPM i przeciągnij."), this);
    grp_bridge_draw = new QButtonGroup(this);
    grp_bridge_draw->setExclusive(true);
    grp_bridge_draw->addButton(btn_draw_line);
    grp_bridge_draw->addButton(btn_draw_free);
    // Line drawing is the default unless freehand was stored.
    const bool free = read_setting_flag(settings, SettingKey::BridgeFreehand);
    (free ? btn_draw_free : btn_draw_line)->setChecked(true);
    row->addWidget(btn_draw_line);
    row->addWidget(btn_draw_free);
    row->addWidget(_vsep(this));

    row->addWidget(new QLabel(T("SZER."), this));
    spin_bridge_w = new NoWheelDecimalSpinBox(this);
    // The range is the same one stored_bridge_width clamps to, so setValue never alters the
    // restored value.
    spin_bridge_w->setRange(BRIDGE_MIN_MM, BRIDGE_MAX_MM);
    spin_bridge_w->setDecimals(2);
    spin_bridge_w->setSingleStep(0.1);
    spin_bridge_w->setSuffix(QStringLiteral(" mm"));
    spin_bridge_w->setFixedSize(88, 30);
    spin_bridge_w->setValue(stored_bridge_width(read_setting(settings, SettingKey::BridgeWidthMm)));
    spin_bridge_w->setToolTip(T("Szerokość mostka / wycięcia / gumki w milimetrach — taka sama będzie w DXF.\nSkala = SZEROKOŚĆ (górny pasek) ÷ "
                                "szerokość obrazu w px.\nDokładność ogranicza rozmiar piksela (obok: przeliczenie na px)."));
    spin_bridge_w->setStyleSheet(spin_qss(2));
    row->addWidget(spin_bridge_w);
    lbl_bridge_px = new QLabel(this);
    lbl_bridge_px->setMinimumWidth(48);
    row->addWidget(lbl_bridge_px);
    row->addWidget(_vsep(this));

    // The last word is the one that matters ("czarny", "biały").
    combo_material = new ShrinkingComboBox(96, 0, Qt::ElideLeft, this);
    combo_material->addItems({T("Materiał: czarny"), T("Materiał: biały")});
    // Index 1 means white, the same mapping material_white and the stored flag use.
    combo_material->setCurrentIndex(read_setting_flag(settings, SettingKey::BridgeMaterialWhite) ? 1 : 0);
    combo_material->setFixedHeight(30);
    combo_material->setStyleSheet(combo_qss());
    combo_material->setToolTip(T("Który kolor grafiki zostaje jako materiał po wycięciu.\nCzarny (domyślnie): czarne = blacha, białe = wycięcia.\n"
                                 "Biały: szablon — czarne kształty są wycinane z białej blachy.\nOd tego zależy kolor mostka i to, co program "
                                 "uznaje za wyspę."));
    row->addWidget(combo_material);
    chk_islands = new QCheckBox(T("Wyspy"), this);
    chk_islands->setStyleSheet(style::islands_check());
    chk_islands->setChecked(read_setting_flag(settings, SettingKey::BridgeShowIslands));
    chk_islands->setToolTip(T("Wykrywanie wysp — fragmentów materiału, które po wycięciu wypadną\n(np. środek litery O). W podglądzie świecą na "
                              "czerwono.\nNa żółto: osobne elementy — kawałki materiału niepołączone\nz główną (największą) grafiką."));
    row->addWidget(chk_islands);
    btn_bridge_propose = _seg_btn(T("Zaproponuj mostki"), T("Mostki dla każdej wyspy: najkrótsze przejście przez wycięcie, o szerokości z paska."), this);
    // Made non-checkable so that a click does not leave it pressed.
    btn_bridge_propose->setCheckable(false);
    // The propose and accept buttons share one widget, so fit_rows moves them together.
    proposal_box = new QWidget(this);
    auto* proposal_row = new QHBoxLayout(proposal_box);
    proposal_row->setContentsMargins(0, 0, 0, 0);
    proposal_row->setSpacing(4);
    btn_bridge_propose->setParent(proposal_box);
    proposal_row->addWidget(btn_bridge_propose);
    btn_bridge_accept = new QPushButton(T("✔ Przyjmij mostki"), proposal_box);
    btn_bridge_accept->setFixedHeight(30);
    btn_bridge_accept->setCursor(Qt::PointingHandCursor);
    btn_bridge_accept->setStyleSheet(style::bridge_apply_button());
    // Stays hidden until show_proposals reports at least one proposal.
    btn_bridge_accept->hide();
    proposal_row->addWidget(btn_bridge_accept);
    row->addWidget(proposal_box);
    row->addStretch(1);

    btn_bridge_apply = new QPushButton(T("✔ Przelicz"), this);
    btn_bridge_apply->setFixedHeight(30);
    btn_bridge_apply->setCursor(Qt::PointingHandCursor);
    btn_bridge_apply->setToolTip(T("Przelicza wektoryzację z narysowanymi poprawkami (Enter).\nW trybie rysowania mostki tylko się zaznaczają — "
                                   "możesz dodać kilka\ni przeliczyć raz. Wyjście z trybu i eksport przeliczają same."));
    btn_bridge_apply->setStyleSheet(style::bridge_apply_button());
    btn_bridge_undo = _seg_btn(T("↶ Cofnij"), T("Cofa ostatnie pociągnięcie (Ctrl+Z)."), this);
    btn_bridge_clear = _seg_btn(T("✕ Wyczyść"), T("Wyczyść poprawki — usuwa wszystkie mostki, wycięcia i ślady gumki."), this);
    // Undo and clear are actions, not toggles, so neither stays pressed.
    for (QPushButton* b : {btn_bridge_undo, btn_bridge_clear}) b->setCheckable(false);
    row->addWidget(btn_bridge_apply);
    row->addWidget(btn_bridge_undo);
    row->addWidget(btn_bridge_clear);
    // Starts with no pixel text, no strokes and nothing pending, so undo, clear and apply start
    // disabled.
    show_state({}, 0, false);

    // Each control gets its member name as its object name.
    for (auto [w, name] : std::initializer_list<std::pair<QWidget*, const char*>>{
             {btn_tool_bridge, "btn_tool_bridge"}, {btn_tool_cut, "btn_tool_cut"}, {btn_tool_erase, "btn_tool_erase"},
             {btn_draw_line, "btn_draw_line"}, {btn_draw_free, "btn_draw_free"}, {spin_bridge_w, "spin_bridge_w"},
             {lbl_bridge_px, "lbl_bridge_px"}, {combo_material, "combo_material"}, {chk_islands, "chk_islands"},
             {btn_bridge_apply, "btn_bridge_apply"}, {btn_bridge_undo, "btn_bridge_undo"}, {btn_bridge_clear, "btn_bridge_clear"},
             {btn_bridge_propose, "btn_bridge_propose"}, {btn_bridge_accept, "btn_bridge_accept"}})
        w->setObjectName(QString::fromLatin1(name));

    // Wired after every initial value is set, so building the bar triggers nothing. Each control
    // stores its own setting.
    connect(grp_bridge_tool, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool on) {
        // buttonToggled fires for the button unchecked as well as for the one checked, so
        // filtering on `on` gives one signal per tool change.
        if (on) emit tool_changed();
    });
    // Only the freehand button is watched: in an exclusive pair, its toggle covers both modes.
    connect(btn_draw_free, &QPushButton::toggled, this, [this](bool on) {
        write_setting(settings, SettingKey::BridgeFreehand, on);
        emit input_changed(on);
    });
    connect(spin_bridge_w, &QDoubleSpinBox::valueChanged, this, [this](double mm) {
        write_setting(settings, SettingKey::BridgeWidthMm, mm);
        emit width_changed(mm);
    });
    connect(combo_material, &QComboBox::currentIndexChanged, this, [this](int idx) {
        write_setting(settings, SettingKey::BridgeMaterialWhite, idx == 1);
        emit material_changed(idx);
    });
    connect(chk_islands, &QCheckBox::toggled, this, [this](bool on) {
        write_setting(settings, SettingKey::BridgeShowIslands, on);
        emit islands_toggled(on);
    });
    // Button clicks pass straight through as the bar's own signals.
    connect(btn_bridge_apply, &QPushButton::clicked, this, &BridgeBar::apply_clicked);
    connect(btn_bridge_undo, &QPushButton::clicked, this, &BridgeBar::undo_clicked);
    connect(btn_bridge_clear, &QPushButton::clicked, this, &BridgeBar::clear_clicked);
    connect(btn_bridge_propose, &QPushButton::clicked, this, &BridgeBar::propose_clicked);
    connect(btn_bridge_accept, &QPushButton::clicked, this, &BridgeBar::accept_clicked);
}

// One row while everything fits; on a narrow window (1280 px less the settings panel) the proposal
// buttons move to a second row, so that every control stays on screen.
QSize BridgeBar::minimumSizeHint() const
{
    // The minimum is the wider of two widths: the main row without the proposal box, and the box
    // alone. The window may therefore narrow until the box has to drop to the second row.
    const QMargins m = contentsMargins() + layout()->contentsMargins();
    const int w = std::max(main_row_width(), proposal_box->minimumSizeHint().width()) + m.left() + m.right();
    return {w, BAR_ROW_HEIGHT};
}

int BridgeBar::main_row_width() const
{
    // While the box stands in the main row, the row's minimum includes it. Subtracting the box and
    // its spacing makes the width mean the same in either layout.
    const bool inside = main_row->indexOf(proposal_box) >= 0;
    return main_row->minimumSize().width() - (inside ? proposal_box->minimumSizeHint().width() + main_row->spacing() : 0);
}

void BridgeBar::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    fit_rows();
}

void BridgeBar::fit_rows()
{
    const QMargins m = contentsMargins() + layout()->contentsMargins();
    // The one-row width uses the box's preferred size, not its minimum, so the box moves down
    // before its buttons would be squeezed.
    const int one_row = main_row_width() + main_row->spacing() + proposal_box->sizeHint().width() + m.left() + m.right();
    const bool fits = width() >= one_row;
    // Nothing to do when the box already stands where the width calls for, so repeated resizes do
    // not move it again.
    if (fits == (main_row->indexOf(proposal_box) >= 0)) return;
    if (fits) {
        second_row->removeWidget(proposal_box);
        // Where it stands in one row: after the islands switch, before the stretch.
        main_row->insertWidget(main_row->indexOf(chk_islands) + 1, proposal_box);
    } else {
        main_row->removeWidget(proposal_box);
        second_row->insertWidget(0, proposal_box);
    }
    // Two rows take 2 × 44 − 6 − 4 = 78 px.
    setFixedHeight(fits ? BAR_ROW_HEIGHT : 2 * BAR_ROW_HEIGHT - 6 - 4);
}

StrokeTool BridgeBar::tool() const
{
    // Erase is tested first, then cut. When neither is checked, the tool is bridge.
    if (btn_tool_erase->isChecked()) return StrokeTool::Erase;
    if (btn_tool_cut->isChecked()) return StrokeTool::Cut;
    return StrokeTool::Bridge;
}

bool BridgeBar::freehand() const
{
    return btn_draw_free->isChecked();
}

double BridgeBar::width_mm() const
{
    return spin_bridge_w->value();
}

bool BridgeBar::material_white() const
{
    return combo_material->currentIndex() == 1;
}

void BridgeBar::set_material_white(bool white)
{
    combo_material->setCurrentIndex(white ? 1 : 0);
}

bool BridgeBar::show_islands() const
{
    return chk_islands->isChecked();
}

void BridgeBar::show_state(const QString& px, int strokes, bool pending)
{
    lbl_bridge_px->setText(px);
    btn_bridge_undo->setEnabled(strokes > 0);
    btn_bridge_clear->setEnabled(strokes > 0);
    // The clear button shows how many strokes it would remove.
    btn_bridge_clear->setText(strokes > 0 ? T("✕ Wyczyść ({n})", {{"n", strokes}}) : T("✕ Wyczyść"));
    // Apply is enabled only while strokes wait for a run.
    btn_bridge_apply->setEnabled(pending);
}

void BridgeBar::show_proposals(int proposals)
{
    // Accept is shown only when at least one proposal exists.
    btn_bridge_accept->setVisible(proposals > 0);
    // Accept widens the proposal box: it may no longer fit beside the other controls.
    proposal_box->layout()->invalidate();
    fit_rows();
}

}  // namespace velmora
