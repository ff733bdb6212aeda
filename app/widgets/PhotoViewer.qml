import QtQuick
import QtQuick.Controls
import Velmor

// A photo shown large over the whole window, on a dark veil. A click anywhere
// or Escape closes it. `source` is an image address (as storedImageAddress
// gives); opened through AppUi or placed in a dialog.
Popup {
    id: root
    objectName: "photoViewer"

    property string source

    signal done(var result)

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 24
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle {
        color: "#E6000000"
    }
    Overlay.modal: Item {}

    contentItem: Item {
        Image {
            id: photo
            objectName: "photoViewerImage"
            anchors.fill: parent
            source: root.source
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            autoTransform: true
            // Decoded at most at the size of the window: a camera's picture
            // is many times larger than any screen.
            sourceSize.width: Math.max(1, width)
            sourceSize.height: Math.max(1, height)
        }
        BusyIndicator {
            anchors.centerIn: parent
            running: root.source !== "" && photo.status === Image.Loading
        }
        TapHandler {
            onTapped: root.close()
        }
    }
}
