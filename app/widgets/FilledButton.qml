import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// The main action of a page: white icon and text on the primary colour
// ("Enregistrer les paramètres", "Valider la signature").
Button {
    id: root

    property string iconName

    implicitHeight: 48
    leftPadding: 18
    rightPadding: 20
    Accessible.name: text

    background: Rectangle {
        radius: 8
        color: root.down ? Qt.darker(Theme.primary, 1.25)
               : root.hovered || root.visualFocus ? Qt.lighter(Theme.primary, 1.15) : Theme.primary
    }
    // Centred in a wide button.
    contentItem: RowLayout {
        IconText {
            Layout.alignment: Qt.AlignHCenter
            iconName: root.iconName
            text: root.text
            color: "#FFFFFF"
        }
    }
}
