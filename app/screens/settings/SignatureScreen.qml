import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// The signature pad, pushed over the page that asks for a signature with its
// `title`. It closes with the drawing as PNG bytes, or with nothing when the
// pad is left empty or the person goes back.
Page {
    id: page

    signal done(var result)

    // The back hook: the arrow, Escape, Alt+Left and the Back key.
    function back() {
        done(undefined)
    }

    function validate() {
        done(pad.empty ? undefined : pad.toPng())
    }

    background: Rectangle {
        color: Theme.window
    }

    header: TitleBar {
        title: page.title
        showBack: true
        onBack: page.back()

        ToolButton {
            objectName: "clearButton"
            text: "Effacer"
            font.capitalization: Font.MixedCase
            Material.foreground: Theme.titleBarText
            onClicked: pad.clear()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Label {
            Layout.fillWidth: true
            Layout.margins: 12
            text: "Signez dans le cadre ci-dessous."
            color: Theme.text
            font.pixelSize: Theme.bodySize + 1
            wrapMode: Label.Wrap
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            color: Theme.surface
            border.color: Theme.outline
            border.width: 1
            radius: 8

            SignaturePad {
                id: pad
                objectName: "pad"
                anchors.fill: parent
                anchors.margins: 1
                clip: true
            }
        }

        FilledButton {
            objectName: "validateButton"
            Layout.fillWidth: true
            Layout.margins: 12
            iconName: "check"
            text: "Valider la signature"
            onClicked: page.validate()
        }
    }
}
