import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// The extended floating action button of a page: an icon and a label on the
// primary colour, with a soft shadow, floating over the bottom right corner.
AbstractButton {
    id: root

    property string iconName

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: 52
    leftPadding: 20
    rightPadding: 20
    hoverEnabled: true
    Accessible.name: text

    contentItem: RowLayout {
        spacing: 10

        Icon {
            name: root.iconName
            color: Theme.titleBarText
            size: 22
        }
        Label {
            text: root.text
            color: Theme.titleBarText
            font.pixelSize: Theme.bodySize + 1
            font.weight: Font.Medium
        }
    }

    background: Item {
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 3
            anchors.bottomMargin: -3
            radius: 16
            color: "#33000000"
        }
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: root.down ? Qt.darker(Theme.primary, 1.25)
                             : root.hovered || root.visualFocus ? Qt.lighter(Theme.primary, 1.15) : Theme.primary
        }
    }
}
