import QtQuick
import QtQuick.Controls
import Velmor

// One photo of a report: a 96 × 96 thumbnail cropped to fill, with a small
// remove button on its top-right corner. A click (or Space/Enter) shows it
// large; Delete removes it.
AbstractButton {
    id: root
    objectName: "photoTile"

    // The photo as an image address; empty when it cannot be read, which
    // shows a broken picture in its place.
    required property string source

    signal removeClicked()

    implicitWidth: 96
    implicitHeight: 96
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.name: "Photo"
    Keys.onDeletePressed: root.removeClicked()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    contentItem: null
    background: Rectangle {
        radius: 6
        color: "#E8EBF0"
        border.width: root.visualFocus ? 2 : 0
        border.color: Theme.primary
    }

    Image {
        id: thumbnail
        objectName: "thumbnail"
        anchors.fill: parent
        anchors.margins: root.visualFocus ? 2 : 0
        source: root.source
        fillMode: Image.PreserveAspectCrop
        // Decoded at twice the size shown, not at the camera's size.
        sourceSize.width: 192
        sourceSize.height: 192
        asynchronous: true
    }
    // The rounded corners: a frame in the colour of the page around the
    // picture, whose inner edge is rounded.
    Rectangle {
        anchors.fill: thumbnail
        anchors.margins: -6
        radius: 12
        color: "transparent"
        border.width: 6
        border.color: Theme.window
    }
    Icon {
        objectName: "unreadable"
        anchors.centerIn: parent
        visible: root.source === "" || thumbnail.status === Image.Error
        name: "broken_image"
        size: 36
        color: Theme.outline
    }

    AbstractButton {
        id: removeButton
        objectName: "removeButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 4
        width: 24
        height: 24
        focusPolicy: Qt.NoFocus
        hoverEnabled: true
        Accessible.name: "Retirer la photo"
        onClicked: root.removeClicked()
        ToolTip.visible: hovered
        ToolTip.text: "Retirer la photo"
        ToolTip.delay: 600
        background: Rectangle {
            radius: 4
            color: removeButton.hovered ? "#CC000000" : "#99000000"
        }
        contentItem: Icon {
            name: "close"
            size: 18
            color: "#FFFFFF"
        }
    }
}
