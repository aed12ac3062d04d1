import QtQuick
import QtQuick.Layouts
import Norvi.Ui
import Norvi.Console

// The day's figures in one strip: logged-in time, answered calls, total calls.
Rectangle {
    id: strip
    required property DayFigures figures

    objectName: "perfStrip"
    implicitHeight: 52
    radius: 12
    border.width: 1
    border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.18)
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.10) }
        GradientStop { position: 1; color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.04) }
    }

    component FigureCell: Item {
        id: cell
        property string glyph
        property color tint
        property string value
        property string label
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: 44
        Accessible.role: Accessible.StaticText
        Accessible.name: label + ": " + value
        Row {
            anchors.centerIn: parent
            spacing: 6
            Icon { anchors.verticalCenter: parent.verticalCenter; glyph: cell.glyph; size: 18; color: cell.tint }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                // Read once, as the cell's "label: value".
                PlainLabel { text: cell.value; font.bold: true; font.pixelSize: 15 * Theme.textScale; color: cell.tint; Accessible.ignored: true }
                PlainLabel { text: cell.label; font.pointSize: 10.5 * 0.75 * Theme.textScale; color: Qt.rgba(0, 0, 0, 0.54); Accessible.ignored: true }
            }
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0
        FigureCell { objectName: "perfConnected"; glyph: "\ue425"; tint: Theme.statTints[0]; value: strip.figures.connected; label: "Logado hoje" }
        Rectangle { width: 1; height: 26; color: Qt.rgba(0, 0, 0, 0.12) }
        FigureCell { objectName: "perfAnswered"; glyph: "\ue0b5"; tint: Theme.statTints[1]; value: strip.figures.answered; label: "Atendidas" }
        Rectangle { width: 1; height: 26; color: Qt.rgba(0, 0, 0, 0.12) }
        FigureCell { objectName: "perfTotal"; glyph: "\ue0cd"; tint: Theme.statTints[3]; value: strip.figures.total; label: "Total" }
    }
}
