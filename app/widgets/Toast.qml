import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmor

// The short message bar at the bottom of the window. show() puts the new text up
// at once, in place of any message still visible, and restarts the display time.
Popup {
    id: root

    property string text
    // The standard display time of a message bar.
    property int duration: 4000

    function show(message) {
        text = message
        timer.restart()
        open()
    }

    parent: Overlay.overlay
    // The window area; none while the popup is being made.
    readonly property real areaWidth: parent ? parent.width : 0
    readonly property real areaHeight: parent ? parent.height : 0
    x: Math.round((areaWidth - width) / 2)
    y: areaHeight - height - 24
    width: Math.min(560, areaWidth - 32)
    z: 10000
    modal: false
    focus: false
    closePolicy: Popup.NoAutoClose
    padding: 0
    Material.theme: Material.Dark

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 150 }
    }

    background: Rectangle {
        color: "#323232"
        radius: 4
    }

    contentItem: Label {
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
        onTriggered: root.close()
    }
}
