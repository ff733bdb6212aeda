import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// The raised bar pinned under a report: the document's preview and "Envoyer",
// side by side in two equal halves.
ToolBar {
    id: bar

    signal previewClicked()
    signal shareClicked()

    implicitHeight: 72
    Material.background: Theme.surface
    Material.elevation: 6

    Rectangle {
        width: parent.width
        height: 1
        color: Theme.divider
    }

    RowLayout {
        anchors.centerIn: parent
        width: Math.min(760, parent.width - 32)
        spacing: 12

        OutlinedButton {
            objectName: "previewButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            iconName: "description"
            text: "Aperçu PDF"
            onClicked: bar.previewClicked()
        }
        FilledButton {
            objectName: "sendButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            implicitHeight: 40
            topInset: 0
            bottomInset: 0
            iconName: "send"
            text: "Envoyer"
            onClicked: bar.shareClicked()
        }
    }
}
