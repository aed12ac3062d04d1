import QtQuick
import Norvi.Ui

// A Material Icons glyph by code point (ligatures break under upper-casing).
Text {
    property string glyph
    property int size: 24
    text: glyph
    font.family: Theme.iconFont
    font.pixelSize: size
    color: Theme.onSurface
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
