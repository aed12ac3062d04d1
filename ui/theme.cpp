/*
 * Computes the palette on demand from the colour currently shown, so no derived tone is stored.
 * setSeed animates that colour towards the new seed; each step goes through show(), whose
 * paletteChanged makes bindings read the tones again, while setSeedImmediately calls show()
 * directly.
 */
#include "theme.h"

#include <QJSEngine>
#include <cmath>

const QList<NamedColor> &themeColorTable()
{
    static const QList<NamedColor> table{
        {QStringLiteral("Roxo NORVI"), QColor(0xFF6C5CE7)}, {QStringLiteral("Verde"), QColor(0xFF19B552)},
        {QStringLiteral("Azul"), QColor(0xFF2563EB)},       {QStringLiteral("Ciano"), QColor(0xFF0891B2)},
        {QStringLiteral("Laranja"), QColor(0xFFEA580C)},    {QStringLiteral("Rosa"), QColor(0xFFDB2777)},
        {QStringLiteral("Grafite"), QColor(0xFF334155)},
    };
    return table;
}

QColor colorForKey(const std::optional<QString> &name)
{
    if (name)
        for (const NamedColor &entry : themeColorTable())
            if (entry.name == *name) return entry.color;
    // No name and an unknown name both end here, so the table must keep at least one entry.
    return themeColorTable().front().color;
}

Theme::Theme(QObject *parent) : QObject(parent), m_seed(colorForKey(std::nullopt)), m_shown(m_seed)
{
    m_animation.setDuration(200);
    m_animation.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { show(value.value<QColor>()); });
}

Theme *Theme::instance()
{
    static Theme *theme = new Theme;
    return theme;
}

Theme *Theme::create(QQmlEngine *, QJSEngine *)
{
    // Otherwise the QML engine would take ownership and delete the object that instance() goes on
    // returning.
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

void Theme::setSeed(const QColor &seed)
{
    if (seed == m_seed) return;
    m_seed = seed;
    emit seedChanged();
    m_animation.stop();
    // Starting from the shown colour rather than the old seed avoids a jump when the seed changes
    // mid-animation.
    m_animation.setStartValue(m_shown);
    m_animation.setEndValue(seed);
    m_animation.start();
}

void Theme::setSeedImmediately(const QColor &seed)
{
    m_animation.stop();
    const bool changed = seed != m_seed;
    m_seed = seed;
    show(seed);
    if (changed) emit seedChanged();
}

void Theme::show(const QColor &color)
{
    m_shown = color;
    emit paletteChanged();
}

QVariantList Theme::namedColors() const
{
    QVariantList list;
    for (const NamedColor &entry : themeColorTable())
        list.append(
            QVariantMap{{QStringLiteral("name"), entry.name}, {QStringLiteral("color"), entry.color}});
    return list;
}

QColor Theme::tone(int lightness, double chroma) const
{
    // Tonal palette in HSL: the seed's hue, its saturation scaled, lightness set by the tone.
    float h = 0, s = 0, l = 0;
    m_shown.getHslF(&h, &s, &l);
    // A seed lighter than 0.70 falls through and is darkened to lightness 0.40; the early return
    // ignores chroma.
    if (lightness == 40) {
        // The primary keeps the seed itself when it is dark enough for white text on it.
        if (l <= 0.70f) return m_shown;
    }
    const float saturation = float(std::clamp(double(s) * chroma, 0.0, 1.0));
    // Greys report hue -1; 0 serves as well, since their saturation is 0. For example, tone(92,
    // 0.35) on a seed of saturation 0.8 gives saturation 0.28 and lightness 0.92.
    return QColor::fromHslF(h < 0 ? 0 : h, saturation, float(lightness) / 100.0f);
}

QColor Theme::focusRing() const
{
    // Relative luminance 0.21 lies about 4:1 from white and over 3:1 from the dark themes' page;
    // for a fixed hue and saturation the luminance grows with the lightness, so halve towards it.
    float h = 0, s = 0, l = 0;
    m_shown.getHslF(&h, &s, &l);
    // Undoes the sRGB transfer curve, because the luminance weights apply to linear light.
    const auto linear = [](float c) {
        return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    };
    const auto luminance = [&](const QColor &c) {
        return 0.2126f * linear(c.redF()) + 0.7152f * linear(c.greenF()) + 0.0722f * linear(c.blueF());
    };
    float low = 0, high = 1;
    QColor colour;
    // Starts at lightness 0.5; too dark raises the lower bound, otherwise the upper one drops.
    // Twenty halvings leave a range of about 0.000001.
    for (int i = 0; i < 20; ++i) {
        const float mid = (low + high) / 2;
        colour = QColor::fromHslF(h < 0 ? 0 : h, s, mid);
        (luminance(colour) < 0.21f ? low : high) = mid;
    }
    return colour;
}

QList<QColor> Theme::statTints() const
{
    return {QColor(0xFF1E6FD9), QColor(0xFF2E7D32), QColor(0xFF00897B),
            QColor(0xFF3F51B5), QColor(0xFFEF6C00), QColor(0xFF7B1FA2)};
}

void Theme::setTextScale(qreal scale)
{
    if (qFuzzyCompare(scale, m_textScale)) return;
    m_textScale = scale;
    emit textScaleChanged();
}
