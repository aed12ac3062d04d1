import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Norvi.Ui
import Norvi.SignIn

Page {
    id: page
    required property SplashScreen screen

    // Diagonal gradient: a vertical one on a square turned by 45 degrees, clipped to the page.
    background: Item {
        clip: true
        Rectangle {
            readonly property real side: Math.sqrt(parent.width * parent.width + parent.height * parent.height)
            width: side
            height: side
            anchors.centerIn: parent
            rotation: -45
            gradient: Gradient {
                GradientStop { position: 0.0; color: Theme.primary }
                GradientStop { position: 1.0; color: Theme.primaryContainer }
            }
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 18

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 170
            height: 170
            SoftShadow {
                anchors.fill: card
                radius: card.radius
            }
        Rectangle {
            id: card
            anchors.horizontalCenter: parent.horizontalCenter
            width: 170
            height: 170
            radius: 28
            color: Theme.onPrimary

            Image {
                id: logo
                anchors.centerIn: parent
                width: 130
                fillMode: Image.PreserveAspectFit
                source: AppInfo.logoSource
                visible: status === Image.Ready
            }
            Icon {
                anchors.centerIn: parent
                visible: logo.status !== Image.Ready
                glyph: "\ue311"
                size: 90
                color: Theme.primary
            }
        }
        }

        PlainLabel {
            anchors.horizontalCenter: parent.horizontalCenter
            text: AppInfo.title
            color: Theme.onPrimary
            font.bold: true
            font.pixelSize: 26 * Theme.textScale
            font.letterSpacing: 1.2
        }
        PlainLabel {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Console do Agente"
            color: Theme.onPrimary
            opacity: 0.7
            font.pixelSize: 14 * Theme.textScale
        }
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 26
            height: 26
            running: true
            Material.accent: Theme.onPrimary
        }
    }
}
