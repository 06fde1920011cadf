// The EQ editor: the setup page's variant with its controls, with the calibrated-EQ banner and
// with the EQ-unavailable banner over a blurred curve; the EQ window's variant with its chooser.

#include "GalleryGrid.h"
#include "GalleryPage.h"
#include "app/VexUndoManager.h"
#include "eqeditor/EqPanel.h"
#include "testing/gui/EqTestChannel.h"

namespace corvane::gallery
{
namespace
{
namespace IDs = shared::IDs;

/** One panel on a device of its own. */
class EqPanelCell : public juce::Component
{
public:
    enum class Look
    {
        controls,
        calibrated,
        unavailable,
        window
    };

    EqPanelCell (Look look, ComponentCommandManager& commands)
        : device (look == Look::unavailable ? test::DeviceTreeBuilder::Model::compact
                                            : test::DeviceTreeBuilder::Model::flagship)
        , panel (look == Look::window, look != Look::window, &commands, look == Look::window)
    {
        const auto output = look == Look::unavailable ? 3 : look == Look::window ? 5 : 1;
        showcase (output, look);
        panel.setModel (device.getState(), device.getSection (IDs::Outputs).getChild (0), output, device.getService(),
                        nullptr);
        addAndMakeVisible (panel);
    }

    void resized() override { panel.setBounds (getLocalBounds()); }

private:
    /** The showcase bands on the output's channel, and the look's mode. */
    void showcase (int output, Look look)
    {
        test::EqTestChannel bands;
        auto channel = test::TestDevice::findIndexed (device.getSection (IDs::RoomCorrection), IDs::Channel, output);

        bands.setShowcase();

        if (look == Look::calibrated)
            bands.setCoefficientsAndMode();

        // The showcase channel's band values, carried over to this device's channel by index.
        for (const auto& source : bands.channel)
        {
            if (!source.hasType (IDs::Band))
                continue;

            auto target = test::TestDevice::findIndexed (channel, IDs::Band, source[IDs::index]);

            for (const auto& sourceParam : source)
            {
                auto node = shared::ValueTreeHelpers::getParameter (target, sourceParam[IDs::name].toString(), false);

                if (node.isValid())
                    node.setProperty (IDs::value, sourceParam[IDs::value], nullptr);
            }
        }

        if (look == Look::calibrated)
            shared::ValueTreeHelpers::getParameter (channel, IDs::coefficientMode, false)
                .setProperty (IDs::value, 1, nullptr);

        if (look == Look::unavailable)
            shared::ValueTreeHelpers::getParameter (channel, IDs::eqControlsAvailable, false)
                .setProperty (IDs::value, 0, nullptr);
    }

    test::TestDevice device;
    EqPanel panel;
};

/** The page owns the output histories the panels ask for, and the command maps of their hosts;
    both are declared before the grid, so they outlive the panels. */
class EqPanelPage : public juce::Component
{
public:
    EqPanelPage()
    {
        grid.add (std::make_unique<EqPanelCell> (EqPanelCell::Look::controls, setupCommands),
                  "setup page, output 1 (fronts): controls");
        grid.add (std::make_unique<EqPanelCell> (EqPanelCell::Look::calibrated, setupCommands),
                  "coefficient mode: the calibrated-EQ banner");
        grid.add (std::make_unique<EqPanelCell> (EqPanelCell::Look::unavailable, setupCommands),
                  "compact device's SUB, EQ unavailable: banner, blurred curve");
        grid.add (std::make_unique<EqPanelCell> (EqPanelCell::Look::window, windowCommands),
                  "EQ window, output 5 (sides): chooser, no BYPASS, copy, paste, reset");
        addAndMakeVisible (grid);
        setSize (grid.getWidth(), grid.getHeight());
    }

private:
    std::unique_ptr<VexUndoManager> undoManagers{VexUndoManager::getInstance()};
    ComponentCommandManager setupCommands, windowCommands;
    GalleryGrid grid{2, 738, 444};
};

const GalleryPageRegistration eqPanel ("EQ panel", [] { return std::make_unique<EqPanelPage>(); });
} // namespace
} // namespace corvane::gallery
