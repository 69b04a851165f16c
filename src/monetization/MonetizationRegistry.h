#pragma once
// The components of the ad, rate-prompt and analytics services, for the scene loaders. The app
// registers them: the game only calls the services, it never registers them.
namespace TavroMonetization {
void RegisterMonetizationComponents();
}
