// SPDX-License-Identifier: MIT
// Runs the declarations of Quorvel.cs for real: on Linux, Mono resolves "quorvel.dll" to
// libquorvel.so, whose functions are the DLL's, so every marshalling choice (ANSI and UTF-8
// strings, the prepared StringBuilder, byte buffers, the device context handle) meets the
// library's code.  Prints one line per check and "csharp: N passed, M failed".
// With the build's table of exports (generated/quorvel_export_list.h) it also checks that
// every declaration names an export and takes its number of arguments.
//   mono QuorvelCheck.exe FOLDER [EXPORT_LIST]
using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using System.Runtime.InteropServices;
using System.Text;
using System.Text.RegularExpressions;
using Quorvel;

static class QuorvelCheck
{
    // The Linux layer's page calls, for a device context to draw on.
    [DllImport("quorvel_platform", CallingConvention = CallingConvention.Cdecl)]
    static extern IntPtr CreatePageDC(int width, int height, int dpiX, int dpiY);
    [DllImport("quorvel_platform", CallingConvention = CallingConvention.Cdecl)]
    static extern IntPtr GetPagePixels(IntPtr hdc, out int width, out int height, out int stride);
    [DllImport("quorvel_platform", CallingConvention = CallingConvention.Cdecl)]
    static extern int DeleteDC(IntPtr hdc);

    static int passed, failed;

    static void Check(bool ok, string what)
    {
        if (ok) { passed++; Console.WriteLine("ok   " + what); }
        else { failed++; Console.WriteLine("FAIL " + what); }
    }

    static bool Same(byte[] a, byte[] b)
    {
        if (a.Length != b.Length) return false;
        for (int i = 0; i < a.Length; i++) if (a[i] != b[i]) return false;
        return true;
    }

    static uint Pixel(IntPtr page, int x, int y)
    {
        int width, height, stride;
        IntPtr pixels = GetPagePixels(page, out width, out height, out stride);
        return (uint)Marshal.ReadInt32(pixels, y * stride + x * 4) & 0xFFFFFF;
    }

    static void CheckDeclarations(string exportList)
    {
        var arguments = new Dictionary<string, int>();
        foreach (Match m in Regex.Matches(File.ReadAllText(exportList), "\\{\"(\\w+)\", \\d+, (\\d+)\\}"))
            arguments[m.Groups[1].Value] = int.Parse(m.Groups[2].Value);
        Check(arguments.Count > 0, "the build's table of exports is read");
        var declared = new HashSet<string>();
        foreach (MethodInfo method in typeof(NativeMethods).GetMethods(BindingFlags.Public | BindingFlags.Static))
        {
            var import = method.GetCustomAttribute<DllImportAttribute>();
            if (import == null) continue;
            declared.Add(method.Name);
            int count;
            Check(arguments.TryGetValue(method.Name, out count) && count == method.GetParameters().Length &&
                  import.CallingConvention == CallingConvention.Cdecl && import.Value == "quorvel.dll",
                  method.Name + ": an export, cdecl, with its " + method.GetParameters().Length + " arguments");
        }
        foreach (string name in arguments.Keys)
            Check(declared.Contains(name), name + " has a C# declaration");
    }

    static int Main(string[] args)
    {
        string folder = args.Length > 0 ? args[0] : ".";
        if (args.Length > 1) CheckDeclarations(args[1]);
        string customer = Path.Combine(folder, "cs-customer.bmp");
        string ean = Path.Combine(folder, "cs-ean13.bmp");

        Check(NativeMethods.CustomerCode("2630023-3-1-1") == "2630023-3-1-1ddddddd3", "yubar00 through CustomerCode");
        Check(NativeMethods.CustomerCode("263-0o23") == null, "a refused address gives null");

        var data = new StringBuilder(NativeMethods.AddressDataSize);
        Check(NativeMethods.yubardata02u("263-0023", "千葉県千葉市稲毛区緑町3丁目1-1 グリーンハイツ101号室", "緑町",
                                         data, data.Capacity) == 0 && data.ToString() == "26300233-1-1-101",
              "yubardata02u takes UTF-8 text and gives the data");
        Check(NativeMethods.yubardata01u("26-0023", "1-1", data, data.Capacity) == -2 && data.Length == 0,
              "a refused postal code gives -2 and empty data");

        Check(NativeMethods.yubar01("2630023-3-1-1", customer) == 0, "yubar01 writes the file");
        int needed = NativeMethods.yubar02("2630023-3-1-1", null, 0);
        byte[] picture = new byte[Math.Max(needed, 0)];
        Check(needed == 1070 && NativeMethods.yubar02("2630023-3-1-1", picture, picture.Length) == 0 &&
              Same(picture, File.ReadAllBytes(customer)), "yubar02 gives yubar01's bytes");

        Check(NativeMethods.barcode01("490123456789", 1, 40, 5, ean) == 4, "barcode01 returns the check digit");
        int eanSize = NativeMethods.barcode02("490123456789", 1, 40, 5, null, 0);
        byte[] eanPicture = new byte[Math.Max(eanSize, 0)];
        Check(eanSize > 0 && NativeMethods.barcode02("490123456789", 1, 40, 5, eanPicture, eanSize) == 4 &&
              Same(eanPicture, File.ReadAllBytes(ean)), "barcode02 gives barcode01's bytes");
        Check(NativeMethods.barcode02("490123456789", 1, 40, 5, new byte[10], 10) == -1, "a short buffer gives -1");

        // 254 dpi: one pixel a tenth of a millimetre.
        IntPtr page = CreatePageDC(600, 400, 254, 254);
        Check(page != IntPtr.Zero, "a page to draw on");
        NativeMethods.overlayrect(page, 100, 200, 150, 280, 255, 0, 0, 255, 0, 0, 0);
        Check(Pixel(page, 240, 120) == 0xFF0000 && Pixel(page, 190, 120) == 0xFFFFFF,
              "overlayrect fills the box its arguments name");
        NativeMethods.overlaybmp02(page, 200, 100, 300, 500, eanPicture, eanPicture.Length);
        int bars = 0;
        for (int x = 100; x < 500; x++)
            if (Pixel(page, x, 250) == 0) bars++;
        Check(bars > 100 && bars < 300, "overlaybmp02 draws the picture held in memory");
        NativeMethods.overlaytextu(page, 320, 20, "\u3042\u3044 abc", 0, 0, 255, "MS Gothic", 200, 0, 0, 0, 0, 0, 0, 0, 0);
        int ink = 0;
        for (int y = 320; y < 380; y++)
            for (int x = 20; x < 300; x++)
                if (Pixel(page, x, y) != 0xFFFFFF) ink++;
        Check(ink > 100, "overlaytextu draws its UTF-8 text");
        DeleteDC(page);

        Console.WriteLine("csharp: " + passed + " passed, " + failed + " failed");
        return failed == 0 ? 0 : 1;
    }
}
