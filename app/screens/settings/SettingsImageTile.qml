import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// One of the pictures the documents carry: its preview (or a placeholder),
// what it is for, and the buttons to draw, choose or remove it.
Card {
    id: root

    // An entry of the controller's `images`.
    required property var tile

    signal drawClicked()
    signal pickClicked()
    signal removeClicked()

    padding: 10

    RowLayout {
        anchors.fill: parent
        spacing: 12

        Item {
            Layout.preferredWidth: 90
            Layout.preferredHeight: 48

            Image {
                objectName: "tileImage"
                anchors.fill: parent
                visible: root.tile.image !== ""
                source: root.tile.image
                fillMode: Image.PreserveAspectFit
                // Decoded near the size shown, smoothly: a drawn signature is
                // wide with thin strokes, which break up when the whole picture
                // is scaled down at drawing time.
                sourceSize.width: 2 * width
                sourceSize.height: 2 * height
                asynchronous: true
            }
            Icon {
                objectName: "tilePlaceholder"
                anchors.centerIn: parent
                visible: root.tile.image === ""
                name: "image"
                size: 40
                color: Theme.outline
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Label {
                Layout.fillWidth: true
                text: root.tile.title
                color: Theme.text
                font.pixelSize: Theme.bodySize + 1
                font.weight: Font.Medium
                elide: Label.ElideRight
            }
            Label {
                Layout.fillWidth: true
                text: root.tile.subtitle
                color: Theme.mutedText
                font.pixelSize: Theme.smallSize
                wrapMode: Label.Wrap
            }
        }
        IconButton {
            objectName: "drawButton"
            visible: root.tile.drawable
            iconName: "edit"
            iconColor: Theme.primary
            text: "Dessiner"
            onClicked: root.drawClicked()
        }
        IconButton {
            objectName: "pickButton"
            iconName: "upload"
            iconColor: Theme.primary
            text: "Choisir une image"
            onClicked: root.pickClicked()
        }
        IconButton {
            objectName: "removeButton"
            visible: root.tile.removable
            iconName: "delete"
            iconColor: Theme.red
            text: "Retirer"
            onClicked: root.removeClicked()
        }
    }
}
