import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// A sheet rising from the bottom of the window, at most 640 units wide, with an
// optional title; a click outside or Escape closes it. Its content goes inside
// as children, laid out in a column.
Popup {
    id: root

    property string title
    default property alias content: column.data

    parent: Overlay.overlay
    // The window area; none while the popup is being made.
    readonly property real areaWidth: parent ? parent.width : 0
    readonly property real areaHeight: parent ? parent.height : 0
    width: Math.min(640, areaWidth)
    x: Math.round((areaWidth - width) / 2)
    y: areaHeight - height
    height: Math.min(implicitHeight, areaHeight - 48)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    topPadding: 8
    bottomPadding: 16

    enter: Transition {
        NumberAnimation { property: "y"; from: root.areaHeight; to: root.areaHeight - root.height; duration: 200; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "y"; to: root.areaHeight; duration: 150; easing.type: Easing.InCubic }
    }

    background: Rectangle {
        color: Theme.surface
        radius: 16
        // Square off the bottom corners.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
    }

    Flickable {
        anchors.fill: parent
        implicitHeight: layout.implicitHeight
        contentHeight: layout.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: layout
            width: parent.width
            spacing: 0

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 4
                Layout.bottomMargin: 8
                width: 32
                height: 4
                radius: 2
                color: Theme.outline
                opacity: 0.5
            }
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.bottomMargin: 8
                visible: root.title !== ""
                text: root.title
                font.pixelSize: Theme.mediumTitleSize
                font.weight: Font.Medium
                color: Theme.text
                wrapMode: Label.Wrap
            }
            ColumnLayout {
                id: column
                Layout.fillWidth: true
                spacing: 0
            }
        }
    }
}
