import QtQuick
import QtQuick.Controls
import Velmor

// The page of a destination whose screen is not there yet: its title bar only.
Page {
    id: page

    header: TitleBar {
        title: page.title
    }
}
