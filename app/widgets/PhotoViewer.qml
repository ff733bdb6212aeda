import QtQuick
import QtQuick.Controls

// A photo shown as large as the window allows over a dark veil; a click
// anywhere or Escape closes it. `source` is an image address (as
// storedImageAddress gives).
Popup {
    id: root

    property string source

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: true
    focus: true
    padding: 24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        color: "#E6000000"
    }

    contentItem: Image {
        objectName: "photoViewerImage"
        source: root.visible ? root.source : ""
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        autoTransform: true

        MouseArea {
            anchors.fill: parent
            onClicked: root.close()
        }
    }
}
