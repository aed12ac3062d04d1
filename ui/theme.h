// The process-wide theme colour and the palette the whole interface is drawn with,
// derived from that one seed colour and eased over 200 ms when it changes.
#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QVariantAnimation>

// The seven named colours, in the order the configuration screen shows them.
struct NamedColor
{
    QString name;
    QColor color;
};
const QList<NamedColor> &themeColorTable();
QColor colorForKey(const std::optional<QString> &name);

class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor seed READ seed WRITE setSeed NOTIFY seedChanged)
    Q_PROPERTY(QColor primary READ primary NOTIFY paletteChanged)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY paletteChanged)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer NOTIFY paletteChanged)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer NOTIFY paletteChanged)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer NOTIFY paletteChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY paletteChanged)
    Q_PROPERTY(QColor surfaceContainer READ surfaceContainer NOTIFY paletteChanged)
    Q_PROPERTY(QColor surfaceVariant READ surfaceVariant NOTIFY paletteChanged)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY paletteChanged)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant NOTIFY paletteChanged)
    Q_PROPERTY(QColor outline READ outline NOTIFY paletteChanged)
    Q_PROPERTY(QColor focusRing READ focusRing NOTIFY paletteChanged)
    Q_PROPERTY(QColor focusHalo READ focusHalo CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
    Q_PROPERTY(QColor success READ success CONSTANT)
    Q_PROPERTY(QColor warning READ warning CONSTANT)
    Q_PROPERTY(QColor warningContainer READ warningContainer CONSTANT)
    Q_PROPERTY(QColor onWarningContainer READ onWarningContainer CONSTANT)
    Q_PROPERTY(QColor warningOutline READ warningOutline CONSTANT)
    Q_PROPERTY(QColor paused READ paused CONSTANT)
    Q_PROPERTY(QColor offline READ offline CONSTANT)
    Q_PROPERTY(QColor inverseSurface READ inverseSurface CONSTANT)
    Q_PROPERTY(QColor inverseOnSurface READ inverseOnSurface CONSTANT)
    Q_PROPERTY(QList<QColor> statTints READ statTints CONSTANT)
    Q_PROPERTY(QString iconFont READ iconFont CONSTANT)
    Q_PROPERTY(QVariantList namedColors READ namedColors CONSTANT)
    Q_PROPERTY(qreal textScale READ textScale NOTIFY textScaleChanged)

public:
    static Theme *instance();
    static Theme *create(QQmlEngine *, QJSEngine *);

    // appThemeColor: the target colour; the palette follows it with a 200 ms animation.
    QColor seed() const { return m_seed; }
    void setSeed(const QColor &seed);
    // Jumps straight to the colour (start-up, so the first frame already has it).
    void setSeedImmediately(const QColor &seed);

    QColor primary() const { return tone(40); }
    QColor onPrimary() const { return Qt::white; }
    QColor primaryContainer() const { return tone(90); }
    QColor onPrimaryContainer() const { return tone(10); }
    QColor secondaryContainer() const { return tone(92, 0.35); }
    QColor surface() const { return tone(99, 0.08); }
    QColor surfaceContainer() const { return tone(95, 0.12); }
    QColor surfaceVariant() const { return tone(92, 0.12); }
    QColor onSurface() const { return tone(10, 0.10); }
    QColor onSurfaceVariant() const { return tone(30, 0.12); }
    QColor outline() const { return tone(50, 0.10); }
    // The ring around the control with the keyboard's focus: the seed's hue, as dark as it must be
    // to stand out 3:1 on a white page and as light as it must be to stand out on a dark one.
    QColor focusRing() const;
    // A thin light line inside the ring, so it still shows on a fill of the ring's own colour.
    QColor focusHalo() const { return Qt::white; }
    QColor error() const { return QColor(0xFFB3261E); }
    QColor success() const { return QColor(0xFF1B873F); }
    QColor warning() const { return QColor(0xFFB45309); }
    // Banners that ask for attention without alarm (a pause, a wait).
    QColor warningContainer() const { return QColor(0xFFFFF3CD); }
    QColor onWarningContainer() const { return QColor(0xFF7A4B00); }
    QColor warningOutline() const { return QColor(0xFFFFB300); }
    // The agent's state in the title bar: paused, and neither at a call nor paused.
    QColor paused() const { return QColor(0xFFEA580C); }
    QColor offline() const { return QColor(0xFF6B7280); }
    // Dark surfaces over the page (the toast).
    QColor inverseSurface() const { return QColor(0xFF323232); }
    QColor inverseOnSurface() const { return QColor(0xFFF4F4F4); }
    // The icons of the figures' cards, one hue per kind of figure: time, done, received, calls,
    // pauses, pace.
    QList<QColor> statTints() const;
    QString iconFont() const { return m_iconFont; }
    QVariantList namedColors() const;

    void setIconFont(const QString &family) { m_iconFont = family; }
    // Every text's size is its normal size times this (the system's text size, 1 to 2.25).
    qreal textScale() const { return m_textScale; }
    void setTextScale(qreal scale);
    // The colour the palette currently shows (mid-animation it lies between two seeds).
    QColor shown() const { return m_shown; }

signals:
    void seedChanged();
    void paletteChanged();
    void textScaleChanged();

private:
    explicit Theme(QObject *parent = nullptr);
    // The seed's hue at a given lightness tone (0..100), its chroma scaled by `chroma`.
    QColor tone(int lightness, double chroma = 1.0) const;
    void show(const QColor &color);

    QColor m_seed;
    QColor m_shown;
    QVariantAnimation m_animation;
    QString m_iconFont = QStringLiteral("Material Icons");
    qreal m_textScale = 1.0;
};
