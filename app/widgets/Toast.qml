import QtQuick
import QtQuick.Controls
import Velmor

// The short message bar at the bottom of the window, above the pages and
// their dialogs. show() puts the new text up at once, in place of any message
// still visible, and restarts the display time.
//
// The bar is only shown, never pressed: it is a plain item, not a popup, so a
// click or a tap on it reaches the button under it (a bottom bar's, the
// navigation's, a floating one) as if the message were not there.
Rectangle {
    id: root

    property string text
    // The standard display time of a message bar.
    property int duration: 4000
    // From show() until the display time is over or close().
    property bool opened: false

    function show(message) {
        // Above the pages and their dialogs. The window's overlay is known
        // once the bar is in the window, not yet while it is being made.
        parent = Overlay.overlay
        text = message
        opened = true
        timer.restart()
    }

    function close() {
        timer.stop()
        opened = false
    }

    // The window area; none while the bar is being made.
    readonly property real areaWidth: parent ? parent.width : 0
    readonly property real areaHeight: parent ? parent.height : 0
    x: Math.round((areaWidth - width) / 2)
    y: areaHeight - height - 24
    width: Math.min(560, areaWidth - 32)
    height: message.implicitHeight
    z: 10000
    color: "#323232"
    radius: 4
    opacity: opened ? 1 : 0
    visible: opened || opacity > 0

    Behavior on opacity {
        NumberAnimation { duration: 150 }
    }

    Label {
        id: message
        objectName: "message"
        width: parent.width
        text: root.text
        color: "#FFFFFF"
        font.pixelSize: Theme.bodySize
        wrapMode: Label.Wrap
        padding: 14
        leftPadding: 16
        rightPadding: 16
    }

    Timer {
        id: timer
        interval: root.duration
        onTriggered: root.opened = false
    }
}
