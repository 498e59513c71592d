#version 120

// Developer view of a shadow cascade's depth map, chosen by layer.
uniform sampler2D tex0, tex1, tex2, tex3;
uniform int layer;
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    float d;
    if (layer == 0) d = texture2D(tex0, uv).r;
    else if (layer == 1) d = texture2D(tex1, uv).r;
    else if (layer == 2) d = texture2D(tex2, uv).r;
    else d = texture2D(tex3, uv).r;
    gl_FragColor = vec4(vec3(pow(d, 8.0)), 1.0);
}
