#pragma once
// The components of the ad, rate-prompt and analytics services, for the scene loaders.
namespace TavroMonetization {
void RegisterMonetizationComponents();
}
