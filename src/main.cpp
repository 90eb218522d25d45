/*
 * Opens the App, then hands control to its event loop.
 */
#include "app/App.h"

int main(int argc, char *argv[])
{
    App app(argc, argv);
    app.Open();
    return app.exec();
}
