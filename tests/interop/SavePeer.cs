// Writes and reads save files with .NET's own BinaryFormatter, for the save-file interop tests.
//
//   save_peer.exe write LIBRARY FILE V1 ... V8   writes a GameData of assembly LIBRARY (simple
//                                                name) with the eight values in member order
//   save_peer.exe read FILE                      prints "library FULL-NAME", then "MEMBER VALUE"
//                                                for each member in order
// Exits with 1 on a usage error and 2 when the file cannot be written or read as a GameData.
using System;
using System.IO;
using System.Reflection;
using System.Runtime.Serialization.Formatters.Binary;

static class SavePeer {
  static readonly string[] Members = {
    "stageNo", "levelNo", "lifeCount", "score", "checkPoint", "potCollected", "projectileNo",
    "ringCount"
  };

  static int Main(string[] args) {
    try {
      if (args.Length == 2 + 1 + Members.Length && args[0] == "write") return Write(args);
      if (args.Length == 2 && args[0] == "read") return Read(args[1]);
    } catch (Exception e) {
      Console.Error.WriteLine("save_peer: " + e.GetType().Name + ": " + e.Message);
      return 2;
    }
    Console.Error.WriteLine("usage: save_peer.exe write LIBRARY FILE V1..V8 | read FILE");
    return 1;
  }

  static int Write(string[] args) {
    Type type = Assembly.Load(args[1]).GetType("GameData", true);
    object data = Activator.CreateInstance(type);
    for (int i = 0; i < Members.Length; ++i) {
      type.GetField(Members[i]).SetValue(data, int.Parse(args[3 + i]));
    }
    using (FileStream file = File.Create(args[2])) new BinaryFormatter().Serialize(file, data);
    return 0;
  }

  static int Read(string path) {
    object data;
    using (FileStream file = File.OpenRead(path)) data = new BinaryFormatter().Deserialize(file);
    Type type = data.GetType();
    if (type.FullName != "GameData") {
      Console.Error.WriteLine("save_peer: " + path + " holds a " + type.FullName);
      return 2;
    }
    Console.WriteLine("library " + type.Assembly.FullName);
    foreach (string member in Members) {
      Console.WriteLine(member + " " + type.GetField(member).GetValue(data));
    }
    return 0;
  }
}
