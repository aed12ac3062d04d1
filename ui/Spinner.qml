import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Norvi.Ui

// The small spinner shown in place of a label or an icon while something runs.
BusyIndicator {
    property color color: Theme.primary
    implicitWidth: 22
    implicitHeight: 22
    padding: 0
    Material.accent: color
    Accessible.name: "Aguarde"
}
