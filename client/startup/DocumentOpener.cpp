#include "DocumentOpener.h"

#include "AppLauncher.h"
#include "app/ClientServices.h"

namespace
{
class XdgDocumentOpener : public DocumentOpener
{
public:
    // The path goes as one argument: a shell would run a "$(...)" or a backtick in it.
    bool open (const juce::File& file) override
    {
        return Corvane::AppLaunch::AppLauncher::startProgram ("xdg-open", {file.getFullPathName()});
    }
};
} // namespace

DocumentOpener& DocumentOpener::get()
{
    return *ClientServices::current().documentOpener;
}

std::shared_ptr<DocumentOpener> DocumentOpener::desktop()
{
    return std::make_shared<XdgDocumentOpener>();
}
