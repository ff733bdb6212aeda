import QtQuick
import QtQuick.Controls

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
    // The whole window takes the click that closes it, margins included.
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle {
        color: "#E6000000"
    }
    Overlay.modal: Item {}

    Image {
        id: photo
        objectName: "photoViewerImage"
        anchors.fill: parent
        anchors.margins: 24
        source: root.source
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        autoTransform: true
        // Decoded at most at the size of the window: a camera's picture is
        // many times larger than any screen.
        sourceSize.width: Math.max(1, width)
        sourceSize.height: Math.max(1, height)
    }
    BusyIndicator {
        anchors.centerIn: parent
        running: photo.status === Image.Loading
    }
    TapHandler {
        onTapped: root.close()
    }
}
