// The busy overlay over the preview while a vectorization runs: a dark veil, a turning arc and a
// caption. It takes the mouse input meant for the preview below it.
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace velmora {

class SpinnerOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int TICK_MS = 25;
    static constexpr int STEP_DEGREES = 10;

    explicit SpinnerOverlay(QWidget* parent = nullptr);

    void start(const std::optional<QString>& text = std::nullopt);
    void stop();

    int angle() const { return _angle; }
    const QString& caption() const { return _text; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    // Taken here, so that Qt does not pass them on to the preview below: no zoom, pan or crop
    // while a run is in progress.
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private slots:
    void _rotate();  // one tick of the timer (its name follows the product's documented one)

private:
    int _angle = 0;
    QString _text;
    QTimer _timer;
};

}  // namespace velmora
