import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// The dark-blue bar at the top of a page: an optional back arrow, the title in
// white and the page's actions (IconButtons, placed as children) on the right.
ToolBar {
    id: root

    property string title
    property bool showBack: false
    default property alias actions: actionRow.data

    signal back()

    implicitHeight: Theme.titleBarHeight
    Material.background: Theme.titleBar
    Material.foreground: Theme.titleBarText
    Material.elevation: 0

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: root.showBack ? 4 : 16
        anchors.rightMargin: 4
        spacing: 4

        IconButton {
            visible: root.showBack
            iconName: "arrow_back"
            iconColor: Theme.titleBarText
            text: "Retour"
            onClicked: root.back()
        }
        Label {
            Layout.fillWidth: true
            text: root.title
            color: Theme.titleBarText
            font.pixelSize: 20
            font.weight: Font.Medium
            elide: Label.ElideRight
        }
        Row {
            id: actionRow
            spacing: 0
        }
    }
}
