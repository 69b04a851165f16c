// The save record as the .NET side declares it. The test build compiles this file into an
// assembly named "Tidelark", whose full name is the library name the game writes into its save
// file, and once more under a long name to check length prefixes of two bytes.
using System;
using System.Reflection;

[assembly: AssemblyVersion("1.0.0.0")]

[Serializable]
public class GameData {
  public int stageNo;
  public int levelNo;
  public int lifeCount;
  public int score;
  public int checkPoint;
  public int potCollected;
  public int projectileNo;
  public int ringCount;
}
