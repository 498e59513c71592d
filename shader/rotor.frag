#version 120

// Rotor blades: the blade texture lit by the sun, fogged; the blur disc's
// transparency comes with the texture.
uniform sampler2D color_texture;
uniform float sunpower;
uniform float modyf;
uniform vec3 fogcolors;
uniform float fogscale;
uniform float fog2;
varying vec3 world;
varying vec3 worldNormal;
varying vec3 eye;
varying vec3 eyeNormal;
varying vec3 camWorld;

// Exponential-squared fog over the distance to the eye.
float fogAmount(float dist)
{
    float d = dist * fogscale * fog2 * 0.0001;
    return 1.0 - exp(-d * d);
}

void main()
{
    vec4 t = texture2D(color_texture, gl_TexCoord[0].st);
    float up = abs(normalize(worldNormal).y);
    vec3 colour = t.rgb * (0.3 * modyf + 0.25 * sunpower * (0.5 + 0.5 * up));
    colour = mix(colour, fogcolors, fogAmount(distance(camWorld, world)));
    gl_FragColor = vec4(colour, t.a);
}
